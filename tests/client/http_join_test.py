#!/usr/bin/env python3
"""The player process on a small HTTP server of the newest kind: the team
configuration and every shot must carry Basic authentication, the player
follows the event stream of a one-end game (pings, a replayed history, our
turns on the even shots), posts one legal shot on each of its turns, stops
at the state that names the winner although the stream stays open, and
exits 0 with the result on standard error. The match's description names
its rule by number, as the newest revision does: the player plays the rule
given with --rule, and without one refuses the match before registering.

    http_join_test.py PEBBLON
"""
import base64
import json
import math
import os
import subprocess
import sys
import tempfile
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

MATCH = "7d1c2e8a-0000-4000-8000-000000000001"
USER, PASSWORD = "alpha", "s3cret pass"
SHOT_WAIT_S = 120  # the player's budget is a few seconds a shot

shots = []
described = []
configured = []
shot_posted = threading.Condition()
faults = []


def fault(text):
    faults.append(text)


def state(total_shot, next_team, winner=None):
    empty = [{"x": 0.0, "y": 0.0} for _ in range(8)]
    if total_shot:  # our draws rest somewhere in the house
        empty = [{"x": 0.1 * k, "y": 38.0} if 2 * k < total_shot else {"x": 0.0, "y": 0.0} for k in range(8)]
    return {"winner_team": winner, "end_number": 0, "shot_number": total_shot // 2,
            "total_shot_number": total_shot, "next_shot_team": next_team,
            "first_team_remaining_time": 6.0, "second_team_remaining_time": 6.0,
            "first_team_extra_end_remaining_time": 4.0, "second_team_extra_end_remaining_time": 4.0,
            "mix_doubles_settings": None, "last_move": None,
            "stone_coordinate": {"data": {"team0": empty, "team1": [{"x": 0.0, "y": 0.0}] * 8}},
            "score": {"team0": [0, 0], "team1": [0 if winner is None else 1, 0]}}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def authorised(self):
        expected = "Basic " + base64.b64encode(f"{USER}:{PASSWORD}".encode()).decode()
        if self.headers.get("Authorization") != expected:
            fault(f"{self.command} {self.path} without the right Basic authentication")
            self.reply(401, {"detail": "Invalid password"})
            return False
        return True

    def reply(self, status, body):
        data = json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        if not self.authorised():
            return
        if self.path.startswith("/store-team-config?"):
            configured.append(self.path)
            if f"match_id={MATCH}" not in self.path:
                fault("team configuration for another match: " + self.path)
            return self.reply(200, "team0")
        if self.path == f"/shots?match_id={MATCH}":
            shot = json.loads(body)
            v, w, a = shot["translational_velocity"], shot["angular_velocity"], shot["shot_angle"]
            if not all(math.isfinite(x) for x in (v, w, a)) or not 0 < v <= 4.5 or not 0 < a < math.pi or w == 0:
                fault(f"an illegal shot: {shot}")
            with shot_posted:
                shots.append(shot)
                shot_posted.notify_all()
            return self.reply(200, None)
        self.reply(404, {"detail": "Not Found"})

    def do_GET(self):
        if self.path == f"/matches/{MATCH}":  # read-only, no authentication needed
            described.append(self.path)
            return self.reply(200, {"id": MATCH, "applied_rule": 1, "game_mode": "standard",
                                    "standard_end_count": 1, "time_limit": 6.0})
        if not self.authorised():
            return
        if self.path != f"/matches/{MATCH}/stream":
            return self.reply(404, {"detail": "Not Found"})
        self.send_response(200)
        self.send_header("Content-Type", "text/event-stream")
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()

        def send(text):
            self.wfile.write(text.encode())
            self.wfile.flush()

        send(": ping\n\n")
        send("event: state_update\ndata: " + json.dumps(state(0, "team0")) + "\n\n")
        for total in range(16):
            team = "team0" if total % 2 == 0 else "team1"
            send("event: latest_state_update\ndata: " + json.dumps(state(total, team)) + "\r\n\r\n")
            if team == "team0":
                with shot_posted:
                    if not shot_posted.wait_for(lambda: len(shots) > total // 2, SHOT_WAIT_S):
                        fault(f"no shot on our turn at shot {total}")
                        return
        send("event: latest_state_update\ndata: " + json.dumps(state(16, None, "team1")) + "\n\n")
        # The servers never close the stream: the player must stop by itself.
        threading.Event().wait(SHOT_WAIT_S)


def main():
    player = sys.argv[1]
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_address[1]}"
    env = {k: v for k, v in os.environ.items() if k != "PEBBLON_PASSWORD"}
    with tempfile.NamedTemporaryFile("w", suffix=".txt") as password_file:
        password_file.write(PASSWORD + "\n")
        password_file.flush()
        join = [player, "join", url, "--match", MATCH, "--user", USER, "--password-file", password_file.name]
        unstated = subprocess.run(join, env=env, capture_output=True, text=True, timeout=60)
        if unstated.returncode != 1 or "give it with --rule" not in unstated.stderr or configured:
            fault(f"a rule by number without --rule: exit {unstated.returncode}, {unstated.stderr[-300:]!r}")
        run = subprocess.run(join + ["--rule", "no_tick_rule"], env=env, capture_output=True, text=True,
                             timeout=600)
    print(run.stderr[-3000:])
    if len(described) != 2:
        fault(f"the match's description read {len(described)} times, once a run due")
    if run.returncode != 0:
        fault(f"exit status {run.returncode}")
    if "game result: team0 0 - 1 team1, winner team1" not in run.stderr:
        fault("no result on standard error")
    if len(shots) != 8:
        fault(f"{len(shots)} shots posted, 8 due")
    for f in faults:
        print("FAULT:", f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
