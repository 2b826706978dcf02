#!/usr/bin/env python3
"""A client of the newest curling servers' HTTP API, written with Python's
standard library alone, as the servers' own sample clients are: it registers
its team, follows the event stream (reconnecting when it drops), throws draws
when `next_shot_team` names it, and stops once a state names the winner.

It also checks, as it plays, what a client of such a server is promised: the
event framing, the state's fields, the score's length, stones not in play at
(0, 0), two states back to back after an end's last stone, the spin coming
back in the physics' sense and clamped, and the clock charged to the side that
shot only. Each broken promise is printed; the exit status is 0 only for a
finished game without one.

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
        player = {"max_velocity": 4.0, "shot_std_dev": 0.0076, "angle_std_dev": 0.0018, "player_name": "p"}
        body = {"use_default_config": True, "team_name": "stdlib"}
        body.update({f"player{k}": dict(player) for k in range(1, 5)})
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
        if p["total_shot_number"] == 16 and s["winner_team"] is None:
            if s["end_number"] != p["end_number"] + 1 or s["total_shot_number"] != 0:
                self.problem(f"after an end's last stone, not the next end's opening: {p['end_number']} then "
                             f"{s['end_number']}/{s['total_shot_number']}")
            return
        if s["total_shot_number"] != (p["total_shot_number"] or 0) + 1 and s["winner_team"] is None:
            self.problem(f"total_shot_number {p['total_shot_number']} then {s['total_shot_number']}")
        if s["total_shot_number"] == 16 and s["next_shot_team"] is not None:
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
