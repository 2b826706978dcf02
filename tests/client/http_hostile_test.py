#!/usr/bin/env python3
"""The player process against hostile HTTP servers of the newest kind: error
replies (500, 401, 409) on each call, streams of garbage, of events that are
no states, of a 40 MB line, of pings alone or of nothing, states with absurd
values or going backwards, an opponent that never shoots, a server that
accepts the connection and never answers. In every case the process must
exit 1 with one line "pebblon: REASON" on standard error naming what went
wrong, within the limit stated for that case, and with bounded memory.

    http_hostile_test.py PEBBLON [PART-OF-A-CASE-NAME]

Each case runs the player in a process of its own and reads that process's
peak resident memory from wait4(). The player is started by a fresh small
interpreter (LAUNCHER): Linux carries the peak of the memory a process
replaced at exec into its own, so a player forked straight from this test,
which grows as it builds its states, would report the test's peak instead.
The table of peaks is printed.
"""
import base64
import json
import os
import random
import subprocess
import sys
import tempfile
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

MATCH = "5b0c9e1d-0000-4000-8000-00000000b0b0"
USER, PASSWORD = "mallory", "hunter2"

# The player's limits in these runs, in seconds (its options).
FIRST_STATE_WAIT_S = 5
TURN_GRACE_S = 3
REQUEST_TIMEOUT_S = 3
LIMITS = ["--first-state-wait", str(FIRST_STATE_WAIT_S), "--turn-grace", str(TURN_GRACE_S),
          "--request-timeout", str(REQUEST_TIMEOUT_S)]
# The clock the states give each side, in seconds: the opponent's wait is
# this plus the grace, and our decisions stay short.
CLOCK_S = 2.0
# Beyond a case's stated limit: the process's start (it reserves its
# transposition tables), libcurl asking about the deadline once a second,
# and a loaded machine of two shared cores.
SLACK_S = 30
# A case still running this long after its limit is a hang: killed, failed.
HANG_S = 120
# Peak resident memory of a case may exceed the quietest case's (an error
# reply to the first request: the process's own start and nothing read) by
# this much. The stream's reader holds at most one event of 8 MB, and data of
# more JSON values than any state is refused while it is parsed (a score
# list of a million entries costs a few MB); deciding a shot costs some 10 MB
# of search. A reader that kept the whole 40 MB line would pass this bound.
MEMORY_ABOVE_QUIETEST_KB = 32 * 1024
# A chunk of the 40 MB line, in bytes.
LINE_CHUNK = 1 << 16
LINE_BYTES = 40 * 1000 * 1000


def state(total_shot, next_team, end=0, **changes):
    """A state of a one-end game; our side is team0."""
    empty = [{"x": 0.0, "y": 0.0} for _ in range(8)]
    out = {"winner_team": None, "end_number": end, "team_shot_number": None if total_shot is None else total_shot // 2,
           "total_shot_number": total_shot, "next_shot_team": next_team,
           "first_team_remaining_time": CLOCK_S, "second_team_remaining_time": CLOCK_S,
           "first_team_extra_end_remaining_time": 1.0, "second_team_extra_end_remaining_time": 1.0,
           "mixed_doubles_settings": None, "last_move": None,
           "stone_coordinate": {"data": {"team0": list(empty), "team1": list(empty)}},
           "score": {"team0": [0, 0], "team1": [0, 0]}}
    out.update(changes)
    return out


def with_stone(team, k, x, y):
    s = state(2, "team0")
    s["stone_coordinate"]["data"][team][k] = {"x": x, "y": y}
    return s


def event(data, name="latest_state_update"):
    text = data if isinstance(data, str) else json.dumps(data)
    return f"event: {name}\ndata: {text}\n\n".encode()


def error(status, detail):
    return lambda h: h.reply(status, {"detail": detail})


def never_answer(h):
    h.server.quit.wait(HANG_S)


def stream_of(*chunks, then=None):
    """A stream that sends `chunks`, then calls `then` (default: pings)."""
    def run(h):
        h.open_stream()
        for chunk in chunks:
            h.send(chunk() if callable(chunk) else chunk)
        (then or pings)(h)
    return run


def pings(h):
    while not h.server.quit.wait(0.5):
        h.send(b": ping\n\n")


def silence(h):
    h.server.quit.wait(HANG_S)


def forty_megabyte_line(h):
    h.send(b"event: latest_state_update\ndata: ")
    chunk = b"x" * LINE_CHUNK
    for _ in range(LINE_BYTES // LINE_CHUNK):
        h.send(chunk)
    h.send(b"\n\n")
    silence(h)


def garbage(seed, size):
    rng = random.Random(seed)
    return bytes(rng.randrange(256) for _ in range(size))


def score_of_a_million():
    s = state(2, "team0")
    s["score"]["team0"] = [0] * 1000000
    return event(s)


# Built once, before any player waits for it.
A_MILLION_ENDS = score_of_a_million()


def nan_coordinate():
    # Python writes NaN into JSON, which no JSON reader should take.
    return event(with_stone("team1", 0, float("nan"), 38.0))


# name, what the server does on each call (the others behave), the reason
# the player must give, and the limit that case is held to (s).
CASES = [
    ("500 on the description", {"describe": error(500, "Internal Server Error")},
     'the server did not describe the match: HTTP 500 "Internal Server Error"', 0),
    ("500 on the team configuration", {"configure": error(500, "Internal Server Error")},
     'the server refused the team configuration: HTTP 500 "Internal Server Error"', 0),
    ("500 on the stream", {"stream": error(500, "Internal Server Error")},
     'the server refused the event stream: HTTP 500 "Internal Server Error"', 0),
    ("500 on a shot", {"stream": stream_of(event(state(0, "team0"))), "shoot": error(500, "Internal Server Error")},
     'the server refused our shot: HTTP 500 "Internal Server Error"', 0),
    ("401 on the team configuration", {"configure": error(401, "Invalid password")},
     'the server refused the team configuration: HTTP 401 "Invalid password"', 0),
    ("401 on the stream", {"stream": error(401, "Invalid match data")},
     'the server refused the event stream: HTTP 401 "Invalid match data"', 0),
    ("409 on a shot", {"stream": stream_of(event(state(0, "team0"))), "shoot": error(409, "Match already finished.")},
     'the server refused our shot: HTTP 409 "Match already finished."', 0),
    ("409 not our turn, then nothing", {"stream": stream_of(event(state(0, "team0"))),
                                        "shoot": error(409, "Not your turn.")},
     f"no state came within {TURN_GRACE_S} s of our shot", TURN_GRACE_S),
    ("an error reply that spans lines", {"stream": lambda h: h.reply(500, "<html>\n<body>\r\nbroken\x1b[2J</body>\n", raw=True)},
     'the server refused the event stream: HTTP 500 "<html>?<body>??broken?[2J</body>?"', 0),
    ("bytes that are no events", {"stream": stream_of(garbage(1, 200000))},
     f"no game state came within {FIRST_STATE_WAIT_S} s of joining", FIRST_STATE_WAIT_S),
    ("a binary blob as an event's data", {"stream": stream_of(b"event: latest_state_update\ndata: \x00\xff\xfe\x01"
                                                              + garbage(2, 1000).replace(b"\n", b"").replace(b"\r", b"")
                                                              + b"\n\n")},
     "an event's data is not JSON", 0),
    ("events without data", {"stream": stream_of(*[b"event: latest_state_update\n\n"] * 50)},
     f"no game state came within {FIRST_STATE_WAIT_S} s of joining", FIRST_STATE_WAIT_S),
    ("events of other names", {"stream": stream_of(*[event(state(0, "team0"), "surprise")] * 50)},
     "and 50 events of other names", FIRST_STATE_WAIT_S),
    ("a 40 MB line", {"stream": stream_of(then=forty_megabyte_line)},
     "the event stream broke its framing (an event past 8388608 bytes)", 0),
    ("pings alone", {"stream": stream_of()},
     f"no game state came within {FIRST_STATE_WAIT_S} s of joining (the opponent may not have joined yet", FIRST_STATE_WAIT_S),
    ("a history that never turns live", {"stream": stream_of(*[event(state(0, "team0"), "state_update")] * 20)},
     f"no game state came within {FIRST_STATE_WAIT_S} s of joining", FIRST_STATE_WAIT_S),
    ("a stream that opens and says nothing", {"stream": stream_of(then=silence)},
     f"no game state came within {FIRST_STATE_WAIT_S} s of joining", FIRST_STATE_WAIT_S),
    ("a stream that never answers", {"stream": never_answer},
     f"no game state came within {FIRST_STATE_WAIT_S} s of joining", FIRST_STATE_WAIT_S),
    ("a description that never comes", {"describe": never_answer},
     "the server did not describe the match: Operation timed out", REQUEST_TIMEOUT_S),
    ("a shot never answered", {"stream": stream_of(event(state(0, "team0"))), "shoot": never_answer},
     "the server did not answer our shot: Operation timed out", REQUEST_TIMEOUT_S),
    ("the opponent never shoots", {"stream": stream_of(event(state(1, "team1")))},
     f"team1 has not shot within its clock of {CLOCK_S:g} s and a grace of {TURN_GRACE_S} s",
     CLOCK_S + TURN_GRACE_S),
    ("a NaN coordinate", {"stream": stream_of(nan_coordinate)}, "an event's data is not JSON", 0),
    ("a coordinate of 1e308", {"stream": stream_of(event(with_stone("team1", 0, 1e308, 38.0)))},
     "state.stone_coordinate.data.team1[0] lies off the sheet", 0),
    ("negative coordinates", {"stream": stream_of(event(with_stone("team0", 3, -1.0, -38.0)))},
     "state.stone_coordinate.data.team0[3] lies off the sheet", 0),
    ("a seventeenth stone", {"stream": stream_of(event(state(17, "team0")))},
     "state.total_shot_number must be an integer from 0 to 16", 0),
    ("a team shot number out of range", {"stream": stream_of(event(state(2, "team0", team_shot_number=99)))},
     "state.team_shot_number must be null or an integer from 0 to 8", 0),
    ("an end number out of range", {"stream": stream_of(event(state(2, "team0", end=10**6)))},
     "state.end_number must be an integer from 0 to 255", 0),
    ("a score list of a million entries", {"stream": stream_of(A_MILLION_ENDS)},
     "an event's data holds more than 65536 JSON values, which no state does", 0),
    ("next_shot_team naming no team", {"stream": stream_of(event(state(2, "team7")))},
     'state.next_shot_team must be "team0" or "team1", not "team7"', 0),
    ("a clock of 1e308 s", {"stream": stream_of(event(state(1, "team1", second_team_remaining_time=1e308)))},
     "state.second_team_remaining_time must be at most 1000000 s", 0),
    ("a state that goes backwards", {"stream": stream_of(event(state(5, "team1")), event(state(3, "team1")))},
     "the server's state went back from end 0 stone 5 to end 0 stone 3", 0),
]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body, raw=False):
        data = body.encode() if raw else json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def open_stream(self):
        self.send_response(200)
        self.send_header("Content-Type", "text/event-stream")
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        self.send(b": ping\n\n")

    def send(self, data):
        self.wfile.write(data)
        self.wfile.flush()

    def authorised(self):
        expected = "Basic " + base64.b64encode(f"{USER}:{PASSWORD}".encode()).decode()
        return self.headers.get("Authorization") == expected

    def act(self, call, normal):
        self.server.calls.append(call)
        try:
            self.server.case.get(call, normal)(self)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the player hung up, as it should on a hostile stream

    def do_GET(self):
        if self.path == f"/matches/{MATCH}":
            return self.act("describe", lambda h: h.reply(200, {"applied_rule": "no_tick_rule",
                                                                "game_mode": "standard", "standard_end_count": 1}))
        if self.path == f"/matches/{MATCH}/stream" and self.authorised():
            return self.act("stream", stream_of())
        self.reply(404, {"detail": "Not Found"})

    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", "0")))
        if not self.authorised():
            return self.reply(401, {"detail": "Invalid password"})
        if self.path.startswith("/store-team-config?"):
            return self.act("configure", lambda h: h.reply(200, "team0"))
        if self.path == f"/shots?match_id={MATCH}":
            return self.act("shoot", lambda h: h.reply(200, None))
        self.reply(404, {"detail": "Not Found"})


# Forks the player, waits for it, and writes its peak memory (KB) and exit
# status on standard output.
LAUNCHER = """
import os, sys
pid = os.fork()
if pid == 0:
    os.dup2(os.open(os.devnull, os.O_WRONLY), 1)
    os.execv(sys.argv[1], sys.argv[1:])
_, status, usage = os.wait4(pid, 0)
print(usage.ru_maxrss, os.waitstatus_to_exitcode(status))
"""


def run_case(player, env, password_file, name, case):
    """Runs the player against a server that behaves as `case`; returns its
    exit status, standard error, seconds taken and peak memory (KB)."""
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.case, server.calls, server.quit = case, [], threading.Event()
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_address[1]}"
    command = [player, "join", url, "--match", MATCH, "--user", USER, "--password-file", password_file] + LIMITS
    with tempfile.TemporaryFile() as err:
        started = time.monotonic()
        launcher = subprocess.Popen([sys.executable, "-S", "-c", LAUNCHER] + command, env=env,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=err,
                                    start_new_session=True)
        try:
            out, _ = launcher.communicate(timeout=HANG_S)
        except subprocess.TimeoutExpired:
            os.killpg(launcher.pid, 9)  # the launcher's own group: it and the player
            out, _ = launcher.communicate()
        took = time.monotonic() - started
        err.seek(0)
        stderr = err.read().decode(errors="replace")
    peak_kb, status = (int(word) for word in out.split()) if out.strip() else (0, -9)
    server.quit.set()
    server.shutdown()
    server.server_close()
    return status, stderr, took, peak_kb


def main():
    player = sys.argv[1]
    only = sys.argv[2] if len(sys.argv) > 2 else ""  # a part of the names of the cases to run
    env = {k: v for k, v in os.environ.items() if k != "PEBBLON_PASSWORD"}
    faults, results = [], []
    with tempfile.NamedTemporaryFile("w", suffix=".txt") as password_file:
        password_file.write(PASSWORD + "\n")
        password_file.flush()
        for name, case, reason, limit in CASES:
            if only not in name:
                continue
            status, stderr, took, peak_kb = run_case(player, env, password_file.name, name, case)
            results.append((name, took, limit, peak_kb))
            reasons = [line for line in stderr.splitlines() if line.startswith("pebblon: ")]
            if status != 1:
                faults.append(f"{name}: exit status {status}, 1 due")
            if len(reasons) != 1 or reason not in reasons[0]:
                faults.append(f"{name}: the reason {reason!r} not given as one line; stderr ends {stderr[-600:]!r}")
            if took > limit + SLACK_S:
                faults.append(f"{name}: took {took:.1f} s, stated limit {limit} s + {SLACK_S} s")
    quietest = min(peak for _, _, _, peak in results)
    print(f"{'case':45} {'s':>6} {'limit s':>8} {'peak MB':>8} {'above quietest MB':>18}")
    for name, took, limit, peak_kb in results:
        print(f"{name:45} {took:6.2f} {limit:8g} {peak_kb / 1024:8.1f} {(peak_kb - quietest) / 1024:18.1f}")
        if peak_kb - quietest > MEMORY_ABOVE_QUIETEST_KB:
            faults.append(f"{name}: peak memory {peak_kb} KB, more than {MEMORY_ABOVE_QUIETEST_KB} KB above "
                          f"the quietest case's {quietest} KB")
    for f in faults:
        print("FAULT:", f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
