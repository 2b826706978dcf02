#!/usr/bin/env python3
"""A client of the newest curling servers' HTTP API, written with Python's
standard library alone, as the servers' own sample clients are: it registers
its team, follows the event stream (reconnecting when it drops), throws draws
when `next_shot_team` names it, and stops once a state names the winner. In
mixed doubles it also sets up the ends it chooses, going through the four
requests in turn (a second power play, or one in an extra end, must come
back as center_house).

It also checks, as it plays, what a client of such a server is promised: the
event framing, the state's fields, the score's length, stones not in play at
(0, 0), two states back to back after an end's last stone, the spin coming
back in the physics' sense and clamped, and the clock charged to the side that
shot only; in mixed doubles the state awaiting a setup, the placed stones
where the setup puts them, six stones a team (eight right after the setup),
the power play noted once, and the setup not charged. Each broken promise is
printed; the exit status is 0 only for a finished game without one.

    http_stdlib_client.py URL MATCH USER PASSWORD_FILE TEAM [--pause-s S]

With --pause-s it thinks S seconds before each shot (on its clock), so that
a game runs long enough to be watched.
"""
import base64
import http.client
import json
import math
import random
import sys
import time
import urllib.parse

STREAM_TIMEOUT_S = 90.0  # three missed pings
MAX_RECONNECTS = 8
SPIN_MIN, SPIN_MAX = math.pi / 6, math.pi / 2
STATE_KEYS = {
    "winner_team", "end_number", "team_shot_number", "total_shot_number", "next_shot_team",
    "first_team_remaining_time", "second_team_remaining_time", "first_team_extra_end_remaining_time",
    "second_team_extra_end_remaining_time", "mixed_doubles_settings", "last_move", "stone_coordinate", "score",
}
# A draw to the house: the speed, and the release angle's offset from straight
# down the sheet towards the side the curl comes back from.
DRAW_SPEED = 2.4
DRAW_OFFSET = 0.0545
# Mixed doubles: the guard's y by pattern, the power play's guard x, the house stone.
GUARD_Y = (35.350, 35.060, 34.435, 34.145, 33.520, 33.230)
POWER_PLAY_GUARD_X = (1.093, 1.087, 1.073, 1.067, 1.053, 1.047)
HOUSE_STONE = (0.0, 38.870)
POWER_PLAY_HOUSE = (1.219, 38.260)
SETUP_REQUESTS = ("pp_left", "pp_right", "center_guard", "center_house")


def log(*parts):
    print("http-client:", *parts, file=sys.stderr, flush=True)


class Client:
    def __init__(self, url, match, user, password, team, pause_s=0.0):
        parsed = urllib.parse.urlparse(url)
        self.host, self.port = parsed.hostname, parsed.port or 80
        self.match, self.team = match, team
        token = base64.b64encode(f"{user}:{password}".encode()).decode()
        self.auth = {"Authorization": f"Basic {token}"}
        self.problems = []
        self.states_seen = 0
        self.shots_sent = 0
        self.previous = None  # the last live state
        self.sent = None  # the spin of the shot this side sent last, awaiting its state
        self.rng = random.Random(user)
        self.pause_s = pause_s
        self.mixed = False
        self.setups_sent = 0
        self.asked = None  # the setup this side asked for, awaiting its state
        self.power_play_used = False

    def problem(self, text):
        self.problems.append(text)
        log("PROBLEM:", text)

    def call(self, method, path, body=None, auth=True):
        conn = http.client.HTTPConnection(self.host, self.port, timeout=60)
        headers = dict(self.auth) if auth else {}
        data = None
        if body is not None:
            data = json.dumps(body).encode()
            headers["Content-Type"] = "application/json"
        conn.request(method, path, body=data, headers=headers)
        reply = conn.getresponse()
        text = reply.read().decode()
        conn.close()
        return reply.status, (json.loads(text) if text else None)

    def register(self):
        status, match = self.call("GET", f"/matches/{self.match}", auth=False)
        if status != 200:
            raise RuntimeError(f"GET /matches/{self.match}: {status} {match}")
        self.ends = match["standard_end_count"]
        self.mixed = match["game_mode"] == "mixed_doubles"
        self.pattern = (match["mixed_doubles_settings"] or {}).get("positioned_stones_pattern", 0)
        player = {"max_velocity": 4.0, "shot_std_dev": 0.0076, "angle_std_dev": 0.0018, "player_name": "p"}
        body = {"use_default_config": True, "team_name": "stdlib"}
        # Mixed doubles has two players a team.
        body.update({f"player{k}": dict(player) for k in range(1, 3 if self.mixed else 5)})
        query = urllib.parse.urlencode({"match_id": self.match, "expected_match_team_name": self.team})
        status, slot = self.call("POST", f"/store-team-config?{query}", body)
        if status != 200:
            raise RuntimeError(f"store-team-config: {status} {slot}")
        if slot != self.team:
            log(f"asked for {self.team}, got {slot}")
        self.team = slot

    def events(self):
        """Yields (name, data) from one opening of the stream; returns when it drops."""
        conn = http.client.HTTPConnection(self.host, self.port, timeout=STREAM_TIMEOUT_S)
        conn.request("GET", f"/matches/{self.match}/stream", headers=self.auth)
        reply = conn.getresponse()
        if reply.status != 200:
            raise RuntimeError(f"stream: {reply.status} {reply.read()[:200]!r}")
        if not reply.getheader("Content-Type", "").startswith("text/event-stream"):
            self.problem(f"stream Content-Type {reply.getheader('Content-Type')}")
        lines = []
        try:
            while True:
                raw = reply.readline()
                if not raw:
                    return
                line = raw.decode().rstrip("\n")
                if line:
                    lines.append(line)
                    continue
                if lines == [": ping"]:
                    lines = []
                    continue
                if len(lines) != 2 or not lines[0].startswith("event: ") or not lines[1].startswith("data: "):
                    self.problem(f"an event that is not one event line and one data line: {lines!r}")
                    lines = []
                    continue
                yield lines[0][len("event: "):], lines[1][len("data: "):]
                lines = []
        except (OSError, http.client.HTTPException) as e:
            log("stream dropped:", e)
        finally:
            conn.close()

    def check_state(self, s):
        missing = STATE_KEYS - set(s)
        if missing:
            self.problem(f"state without {sorted(missing)}")
            return
        if self.mixed:
            self.check_mixed_state(s)
            return
        total = s["total_shot_number"]
        if total is not None and s["team_shot_number"] != total // 2:
            self.problem(f"team_shot_number {s['team_shot_number']} with total_shot_number {total}")
        for team in ("team0", "team1"):
            if len(s["score"][team]) != self.ends + 1:
                self.problem(f"score of {team} has {len(s['score'][team])} entries, not {self.ends + 1}")
            stones = s["stone_coordinate"]["data"][team]
            if len(stones) != 8:
                self.problem(f"{team} has {len(stones)} stones")
            # A stone the team has not delivered yet is at (0, 0).
            delivered = 0 if total is None else (total + (1 if self.thrower_of_first(s) == team else 0)) // 2
            for k in range(delivered, 8):
                if (stones[k]["x"], stones[k]["y"]) != (0.0, 0.0):
                    self.problem(f"{team}'s stone {k} not delivered yet at {stones[k]}")
        if s["mixed_doubles_settings"] is not None:
            self.problem("mixed_doubles_settings in a standard game")

    def check_mixed_state(self, s):
        settings, total = s["mixed_doubles_settings"], s["total_shot_number"]
        if not isinstance(settings, dict) or set(settings) != {"end_setup_team", "positioned_stones_pattern",
                                                               "power_play_end"}:
            self.problem(f"mixed_doubles_settings {settings!r}")
            return
        if settings["positioned_stones_pattern"] != self.pattern:
            self.problem(f"pattern {settings['positioned_stones_pattern']}, the match has {self.pattern}")
        if s["end_number"] == 0 and settings["end_setup_team"] != "team1":
            self.problem(f"end 0 set up by {settings['end_setup_team']}")
        for team in ("team0", "team1"):
            if len(s["score"][team]) != self.ends + 1:
                self.problem(f"score of {team} has {len(s['score'][team])} entries, not {self.ends + 1}")
        data = s["stone_coordinate"]["data"]
        set_up = total == 0 and s["next_shot_team"] is not None
        if total is None:
            # Awaiting the setup (or the game is over): nobody to move, the sheet empty.
            if s["winner_team"] is None and (s["next_shot_team"] is not None or s["team_shot_number"] is not None):
                self.problem("a state awaiting its setup names a turn")
        elif s["team_shot_number"] != total // 2:
            self.problem(f"team_shot_number {s['team_shot_number']} with total_shot_number {total}")
        for team in ("team0", "team1"):
            stones = data[team]
            if len(stones) != (8 if set_up else 6):
                self.problem(f"{team} has {len(stones)} stones (total_shot_number {total})")
            if total is None and s["winner_team"] is None and any((p["x"], p["y"]) != (0.0, 0.0) for p in stones):
                self.problem(f"{team} has stones before the end is set up")
        if set_up:
            self.check_placed(s)

    def check_placed(self, s):
        data, first = s["stone_coordinate"]["data"], s["next_shot_team"]
        hammer = "team1" if first == "team0" else "team0"
        guard, house = data[first][0], data[hammer][0]
        y = GUARD_Y[self.pattern]
        centre = (guard["x"], house["x"]) == (0.0, 0.0)
        side = math.copysign(1.0, guard["x"]) if guard["x"] else 1.0
        expected = ((0.0, y), HOUSE_STONE) if centre else             ((side * POWER_PLAY_GUARD_X[self.pattern], y), (side * POWER_PLAY_HOUSE[0], POWER_PLAY_HOUSE[1]))
        for stone, want, what in ((guard, expected[0], "guard"), (house, expected[1], "house stone")):
            if abs(stone["x"] - want[0]) > 1e-5 or abs(stone["y"] - want[1]) > 1e-5:
                self.problem(f"the {what} at {stone}, not {want}")
        for team in ("team0", "team1"):
            if any((p["x"], p["y"]) != (0.0, 0.0) for p in data[team][1:]):
                self.problem(f"{team} has a delivered stone before the first delivery")
        if self.asked is None:
            return
        # What this side asked for: a power play granted once, else center_house.
        settings = s["mixed_doubles_settings"]
        granted_power_play = self.asked.startswith("pp_") and not self.power_play_used and             s["end_number"] < self.ends
        if hammer != self.team and self.asked != "center_guard":
            self.problem(f"asked for {self.asked} and has not the hammer")
        if first != self.team and self.asked == "center_guard":
            self.problem("asked for center_guard and does not throw first")
        if centre == granted_power_play:
            self.problem(f"asked for {self.asked}: the stones are {'centred' if centre else 'moved'}")
        if granted_power_play:
            if settings["power_play_end"][self.team] != s["end_number"]:
                self.problem(f"power play not noted: {settings['power_play_end']}")
            if (self.asked == "pp_left") != (guard["x"] < 0):
                self.problem(f"asked for {self.asked}, the guard is at x = {guard['x']}")
            self.power_play_used = True
        self.asked = None

    def set_up(self, s):
        request = SETUP_REQUESTS[self.setups_sent % len(SETUP_REQUESTS)]
        self.setups_sent += 1
        self.asked = request
        status, reply = self.call("POST", f"/matches/{self.match}/end-setup?request={request}")
        if status == 409 and reply.get("detail") in ("End already started.", "Not your turn to setup positioned stones."):
            log(f"409 {reply['detail']}: the view was stale")
            self.asked = None
            return
        if status != 200 or reply is not None:
            raise RuntimeError(f"end-setup: {status} {reply}")

    def thrower_of_first(self, s):
        # Who threw the end's first stone: with the next team and the count known, it follows.
        nxt, total = s["next_shot_team"], s["total_shot_number"]
        if nxt is None or total is None:
            return self.first_thrower
        other = "team1" if nxt == "team0" else "team0"
        self.first_thrower = nxt if total % 2 == 0 else other
        return self.first_thrower

    first_thrower = "team0"

    def check_live(self, s):
        p = self.previous
        self.previous = s
        if p is None or p["winner_team"] is not None:
            return
        last_stone, opening = (10, None) if self.mixed else (16, 0)
        if self.mixed and p["total_shot_number"] is None:
            # The setup: the end's first turn, nothing charged.
            if s["total_shot_number"] != 0 or s["end_number"] != p["end_number"]:
                self.problem(f"after a setup, end {s['end_number']} shot {s['total_shot_number']}")
            for key in ("first_team_remaining_time", "second_team_remaining_time",
                        "first_team_extra_end_remaining_time", "second_team_extra_end_remaining_time"):
                if s[key] != p[key]:
                    self.problem(f"the setup was charged: {key} {p[key]} then {s[key]}")
            return
        if p["total_shot_number"] == last_stone and s["winner_team"] is None:
            if s["end_number"] != p["end_number"] + 1 or s["total_shot_number"] != opening:
                self.problem(f"after an end's last stone, not the next end's opening: {p['end_number']} then "
                             f"{s['end_number']}/{s['total_shot_number']}")
            return
        if s["total_shot_number"] != (p["total_shot_number"] or 0) + 1 and s["winner_team"] is None:
            self.problem(f"total_shot_number {p['total_shot_number']} then {s['total_shot_number']}")
        if s["total_shot_number"] == last_stone and s["next_shot_team"] is not None:
            self.problem("next_shot_team set after an end's last stone")
        shooter = p["next_shot_team"]
        extra = p["end_number"] >= self.ends
        keys = ("first_team_extra_end_remaining_time", "second_team_extra_end_remaining_time") if extra else \
            ("first_team_remaining_time", "second_team_remaining_time")
        for team, key in zip(("team0", "team1"), keys):
            if team == shooter and not s[key] < p[key]:
                self.problem(f"{team} shot and its clock did not run: {p[key]} then {s[key]}")
            if team != shooter and s[key] != p[key]:
                self.problem(f"{team} did not shoot and its clock changed: {p[key]} then {s[key]}")
        if shooter == self.team and self.sent is not None:
            back = s["last_move"]["angular_velocity"]
            expected = -math.copysign(min(max(abs(self.sent), SPIN_MIN), SPIN_MAX), self.sent or -1.0)
            if abs(back - expected) > 1e-6:
                self.problem(f"sent spin {self.sent}, last_move has {back}, expected {expected}")
            self.sent = None

    def shoot(self):
        time.sleep(self.pause_s)
        # Either curl, the size of the spin now and then below the clamp.
        sign = self.rng.choice((1.0, -1.0))
        size = self.rng.choice((SPIN_MAX, 1.0, 0.3))
        spin = sign * size
        angle = math.pi / 2 + sign * DRAW_OFFSET
        body = {"translational_velocity": DRAW_SPEED + self.rng.uniform(-0.05, 0.05),
                "angular_velocity": spin, "shot_angle": angle}
        self.sent = spin
        status, reply = self.call("POST", f"/shots?match_id={self.match}", body)
        if status == 409 and reply.get("detail") == "Not your turn.":
            log("409 Not your turn.: the view was stale")
            self.sent = None
            return
        if status != 200 or reply is not None:
            raise RuntimeError(f"shot: {status} {reply}")
        self.shots_sent += 1

    def play(self):
        self.register()
        drops = 0
        while drops <= MAX_RECONNECTS:
            replay = None  # the state with the most stones delivered, during a replay
            for name, data in self.events():
                state = json.loads(data)
                self.states_seen += 1
                self.check_state(state)
                if name == "state_update":
                    replay = state if replay is None or (replay["total_shot_number"] or -1) <= \
                        (state["total_shot_number"] or -1) else replay
                    continue
                if name != "latest_state_update":
                    self.problem(f"an event named {name}")
                    continue
                if replay is not None:
                    if (replay["total_shot_number"] or -1) > (state["total_shot_number"] or -1):
                        state = replay
                    replay = None
                    self.previous = None  # a replay starts the live checks afresh
                self.check_live(state)
                if state["winner_team"] is not None:
                    return state
                if state["next_shot_team"] == self.team:
                    self.shoot()
                elif self.mixed and state["total_shot_number"] is None and \
                        state["mixed_doubles_settings"]["end_setup_team"] == self.team:
                    self.set_up(state)
            drops += 1
            time.sleep(min(0.5 * 2 ** drops, 8.0))
            log("opening the stream again")
        raise RuntimeError("the stream kept dropping")


def main():
    args = sys.argv[1:]
    pause_s = 0.0
    if len(args) == 7 and args[5] == "--pause-s":
        pause_s = float(args[6])
        args = args[:5]
    if len(args) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    url, match, user, password_file, team = args
    with open(password_file) as f:
        password = f.readline().strip()
    client = Client(url, match, user, password, team, pause_s)
    try:
        final = client.play()
    except Exception as e:  # any failure: a clear line and status 1
        log("failed:", e)
        return 1
    totals = {t: sum(final["score"][t]) for t in ("team0", "team1")}
    log(f"game over: team0 {totals['team0']} - {totals['team1']} team1, winner {final['winner_team']}; "
        f"played as {client.team}, {client.shots_sent} shots, {client.states_seen} states checked, "
        f"{len(client.problems)} problems")
    return 1 if client.problems else 0


if __name__ == "__main__":
    sys.exit(main())
