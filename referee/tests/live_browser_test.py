#!/usr/bin/env python3
"""The live page in a real browser, on a match while it runs.

Starts `pebblon-referee --protocol http` on a pinned port for two two-end
games between the standard-library HTTP client (thinking PAUSE_S before
each of its shots, so that a game lasts a while) and builtin:greedy, and
opens the address the runner prints ("Watch live: ...") in headless Chromium
while the first game runs. Reads back from the page:

- the running game advancing: several shot numbers while no winner is set,
  every stone drawn where the state of that shot (asked of the runner's
  read-only API) puts it, turned from the servers' frame by the test itself,
  whose turn it is and both clocks as that state has them;
- its connection cut (the page is opened through a TCP forwarder that can
  drop every connection, as a network would): the stream reopened, the page
  back on the latest state;
- the final result of the game as its record has it: the winner, the
  score board, the stones of its last shot;
- the page following the match to the second game, and the second game's
  own page (`/watch/{id}`) to its end.

A second runner asking for the same port while the first holds it is
refused. Saves a screenshot of the running game.

    live_browser_test.py REFEREE WORKDIR [--screenshot FILE]

Every wait is on a condition, with its timeout stated; none is an assertion.
"""

import json
import math
import os
import pathlib
import re
import shlex
import shutil
import socket
import subprocess
import sys
import threading
import time
import unittest
import urllib.request

sys.dont_write_bytecode = True  # nothing written beside the sources
HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
from devtools_pipe import Browser  # noqa: E402
from page_reading import (READ_BOARD, READ_CLOCKS, READ_STONES, STONE_RADIUS, TEE_X, TEE_Y,  # noqa: E402
                          parse_test_args, save_screenshot, seconds_of)

# The servers' frame: the origin at the release point, the tee at (0, SERVER_TEE_Y).
SERVER_TEE_Y = 38.405
# A side's clock for a game: on a loaded machine the built-in's shots take seconds, and a
# game lost on time would end before the page could be followed.
CLOCK_MS = 600000
PAUSE_S = 0.4                 # the client's thinking before each shot: 16 shots make a game of 6 s at least
POSITION_TOLERANCE_M = 0.01   # read back from screen boxes at about 60 px a metre
SEED = 7
VIEW = (1400, 820)
# Generous on a loaded two-core machine; each only bounds a wait on a condition.
START_TIMEOUT_S = 120.0       # the runner hosts its first game
STATE_TIMEOUT_S = 60.0        # the page shows a state of a hosted game
GAME_TIMEOUT_S = 240.0        # a game runs to its end
RECONNECT_TIMEOUT_S = 60.0
MATCH_TIMEOUT_S = 600.0
POLL_S = 0.05

ARGS = None

READ_LIVE = f"""(() => {{
  const d = document.body.dataset;
  return {{match: d.match || "", end: Number(d.end || 0), shot: d.shot === undefined ? -1 : Number(d.shot),
          winner: d.winner || "", phase: d.phase, connections: Number(d.connections || 0),
          drawn: Number(d.drawn || 0), next: d.next || "",
          clocks: document.querySelector('.clock') ? {READ_CLOCKS} : null,
          result: document.getElementById('result').hidden ? "" : document.getElementById('result').textContent,
          stones: {READ_STONES}}};
}})()"""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def fetch_json(url):
    with urllib.request.urlopen(url, timeout=30) as reply:
        return json.loads(reply.read())


def record_frame(p):
    """A stone of the servers' frame in the record's: half a turn about the tee; (0, 0) is out of play."""
    if p["x"] == 0 and p["y"] == 0:
        return None
    return (TEE_X - p["x"], SERVER_TEE_Y + TEE_Y - p["y"])


class Runner:
    """The referee, its standard error read line by line as it comes."""

    def __init__(self, args, out_file):
        self.lines = []
        self.changed = threading.Condition()
        self.out = open(out_file, "w")
        self.process = subprocess.Popen(args, stdout=self.out, stderr=subprocess.PIPE, text=True)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.process.stderr:
            with self.changed:
                self.lines.append(line.rstrip("\n"))
                self.changed.notify_all()

    def wait_for_lines(self, pattern, count, timeout_s):
        """The first `count` matches of `pattern` in standard error, waiting up to `timeout_s`."""
        deadline = time.monotonic() + timeout_s
        with self.changed:
            while True:
                found = [m for m in map(re.compile(pattern).search, self.lines) if m]
                if len(found) >= count:
                    return found
                left = deadline - time.monotonic()
                if left <= 0 or self.process.poll() is not None:
                    raise AssertionError(f"no {count} lines like {pattern!r} within {timeout_s} s:\n" +
                                         "\n".join(self.lines))
                self.changed.wait(min(left, 1.0))

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.out.close()


class CuttableForwarder:
    """A TCP forwarder to the runner's port that can drop every connection it carries."""

    def __init__(self, target_port):
        self.target_port = target_port
        self.lock = threading.Lock()
        self.sockets = []
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return  # closed
            try:
                upstream = socket.create_connection(("127.0.0.1", self.target_port), timeout=10)
                upstream.settimeout(None)
            except OSError:
                client.close()  # no game hosted right now: refused, as the runner itself would be
                continue
            with self.lock:
                self.sockets += [client, upstream]
            for a, b in ((client, upstream), (upstream, client)):
                threading.Thread(target=self._pump, args=(a, b), daemon=True).start()

    @staticmethod
    def _pump(source, sink):
        try:
            while True:
                data = source.recv(1 << 16)
                if not data:
                    break
                sink.sendall(data)
        except OSError:
            pass
        for s in (source, sink):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
        source.close()  # each socket is the source of one pump

    def cut(self):
        with self.lock:
            cut, self.sockets = self.sockets, []
        for s in cut:
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def close(self):
        self.listener.close()
        self.cut()


class LiveInBrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = pathlib.Path(ARGS.workdir)
        shutil.rmtree(cls.work, ignore_errors=True)
        cls.work.mkdir(parents=True)
        cls.port = free_port()
        client = (f"python3 {shlex.quote(str(HERE / 'clients' / 'http_stdlib_client.py'))} "
                  f"{{url}} {{match}} {{user}} {{password-file}} {{team}} --pause-s {PAUSE_S}")
        cls.runner = Runner([ARGS.referee, "--protocol", "http", "--http-port", str(cls.port),
                             "--player-a", client, "--player-b", "builtin:greedy", "--name-a", "stdlib",
                             "--name-b", "greedy", "--games", "2", "--ends", "2", "--seed", str(SEED),
                             "--time-ms", str(CLOCK_MS),
                             "--out", str(cls.work / "match")], cls.work / "referee.out")
        cls.forwarder = CuttableForwarder(cls.port)
        cls.browser = Browser(*VIEW).__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.browser.__exit__(None, None, None)
        cls.forwarder.close()
        cls.runner.stop()

    # ---- helpers ----
    def read(self):
        return self.browser.evaluate(READ_LIVE)

    def wait_until(self, what, condition, timeout_s):
        """The page's reading once `condition` holds of it, waiting up to `timeout_s`."""
        deadline = time.monotonic() + timeout_s
        while True:
            page = self.read()
            if condition(page):
                return page
            if time.monotonic() > deadline:
                self.fail(f"{what}: not within {timeout_s} s; the page shows {json.dumps(page)[:400]}")
            time.sleep(POLL_S)

    def assert_drawn(self, drawn, expected, where):
        """Drawn stones ([x, y, r, side] or None by slot) are the expected ones ({side: [(x, y)]}), side by side."""
        for side in (0, 1):
            shown = [s for s in drawn if s is not None and s[3] == side]
            want = expected[side]
            self.assertEqual(len(shown), len(want), f"{where}: side {side} has {len(want)} stones in play, "
                                                    f"{len(shown)} drawn: {shown} vs {want}")
            for x, y in want:
                nearest = min(shown, key=lambda s: math.hypot(s[0] - x, s[1] - y))
                self.assertLess(math.hypot(nearest[0] - x, nearest[1] - y), POSITION_TOLERANCE_M,
                                f"{where}: side {side}'s stone at ({x:.3f}, {y:.3f}) drawn at {nearest}")
                self.assertAlmostEqual(nearest[2], STONE_RADIUS, delta=0.005, msg=f"{where}: radius")
                shown.remove(nearest)

    def runner_state(self, match, end, shot):
        """The runner's state after `shot` stones of `end` (from 1), from its read-only API."""
        states = fetch_json(f"{self.host}/matches/{match}/ends/{end - 1}/states")
        return next(s for s in states if s["total_shot_number"] == shot)

    def assert_shows_its_state(self, page):
        """The stones, whose turn and the clocks are the runner's state of the shot the page shows."""
        where = f"end {page['end']}, {page['shot']} stones delivered"
        state = self.runner_state(page["match"], page["end"], page["shot"])
        data = state["stone_coordinate"]["data"]
        expected = {side: [p for p in map(record_frame, data[f"team{side}"]) if p] for side in (0, 1)}
        self.assert_drawn(page["stones"], expected, where)
        self.assertEqual(page["next"], state["next_shot_team"] or "", f"{where}: whose turn")
        left = (state["first_team_remaining_time"], state["second_team_remaining_time"])
        for side in (0, 1):
            self.assertAlmostEqual(seconds_of(page["clocks"][side]), left[side], delta=0.051,
                                   msg=f"{where}: clock of team{side}: {page['clocks'][side]}")

    # ---- the scenario ----
    def test_the_page_follows_a_running_match(self):
        first = self.runner.wait_for_lines(r"Watch live: (\S+)", 1, START_TIMEOUT_S)[0]
        url = first.group(1)
        self.assertEqual(url, f"http://127.0.0.1:{self.port}/watch", first.group(0))
        self.host = url[: -len("/watch")]
        self.refuses_a_second_runner_on_the_port()

        self.browser.open(f"http://127.0.0.1:{self.forwarder.port}/watch")  # the same page, through the forwarder
        page = self.wait_until("a state of the first game", lambda p: p["match"] and p["shot"] >= 0,
                               STATE_TIMEOUT_S)
        game1 = page["match"]
        running = set()  # (end, stones delivered) seen before the winner was known
        reconnected = False
        screenshot_taken = False
        deadline = time.monotonic() + GAME_TIMEOUT_S
        while not page["winner"]:
            self.assertLess(time.monotonic(), deadline, "the first game did not end in time")
            self.assertEqual(page["match"], game1, "the page left the game before its end")
            key = (page["end"], page["shot"])
            if key not in running and page["phase"] == "live":
                self.assert_shows_its_state(page)
                running.add(key)
            if len(running) >= 3 and not reconnected:
                page = self.drop_and_reopen(page)
                reconnected = True
                continue
            if reconnected and not screenshot_taken and sum(s is not None for s in page["stones"]) >= 2:
                self.save_screenshot()
                screenshot_taken = True
            time.sleep(POLL_S)
            page = self.read()
        self.assertGreaterEqual(len({shot for _, shot in running}), 2,
                                f"the page showed the running game at too few shots: {sorted(running)}")
        self.assertTrue(reconnected, "the game ended before the connection could be cut")
        self.assert_result(page, 0, whole=True)

        page = self.wait_until("the page on the second game", lambda p: p["match"] not in ("", game1)
                               and p["shot"] >= 0 and not p["winner"], GAME_TIMEOUT_S)
        lines = self.runner.wait_for_lines(r"Watch live: (\S+) \(follows the match; game (\d+) alone: (\S+)\)", 2,
                                           GAME_TIMEOUT_S)
        self.assertEqual([m.group(1) for m in lines], [url, url], "one address for the whole match")
        own = lines[1].group(3)
        self.assertEqual(own, f"{self.host}/watch/{page['match']}")
        self.browser.open(own)
        page = self.wait_until("the second game's own page", lambda p: p["match"] and p["shot"] >= 0,
                               STATE_TIMEOUT_S)
        self.assertEqual(own, f"{self.host}/watch/{page['match']}")
        page = self.wait_until("the second game's result", lambda p: p["winner"], GAME_TIMEOUT_S)
        self.assert_result(page, 1, whole=False)
        self.assertEqual(self.runner.process.wait(timeout=MATCH_TIMEOUT_S), 0)

    def refuses_a_second_runner_on_the_port(self):
        done = subprocess.run([ARGS.referee, "--protocol", "http", "--http-port", str(self.port), "--player-a",
                               "builtin:draw", "--player-b", "builtin:draw", "--games", "1", "--ends", "1"],
                              capture_output=True, text=True, timeout=120)
        self.assertEqual(done.returncode, 2, f"a second runner on port {self.port}:\n{done.stdout}\n{done.stderr}")
        self.assertIn(f"--http-port {self.port}", done.stderr)
        self.assertIn("taken", done.stderr)

    def drop_and_reopen(self, before):
        """Cuts the page's connections: it opens its stream again and draws the replay's latest state."""
        self.forwarder.cut()
        page = self.wait_until("the stream opened again, the page on the latest state",
                               lambda p: p["connections"] > before["connections"] and p["drawn"] > 0
                               and p["phase"] in ("live", "over") and (p["end"], p["shot"]) >= (before["end"], before["shot"]),
                               RECONNECT_TIMEOUT_S)
        if not page["winner"]:
            self.assert_shows_its_state(page)
        return page

    def assert_result(self, page, game, whole):
        records = self.work / "match" / "games.jsonl"
        deadline = time.monotonic() + GAME_TIMEOUT_S
        while len(records.read_text().splitlines() if records.exists() else []) <= game:
            self.assertLess(time.monotonic(), deadline, f"no record of game {game + 1}")
            time.sleep(POLL_S)
        record = json.loads(records.read_text().splitlines()[game])
        self.assertEqual(record["termination"]["reason"], "normal")
        self.assertEqual(page["winner"], f"team{record['winner_side']}")
        self.assertIn(f"{record['total'][0]} – {record['total'][1]}", page["result"])
        self.assertEqual(page["phase"], "over")
        last = record["shots"][-1]
        first_side = next(e["first_side"] for e in record["ends"] if e["end"] == last["end"])
        expected = {0: [], 1: []}
        for slot, at in enumerate(last["after"]):
            if at is not None:
                expected[first_side if slot % 2 == 0 else 1 - first_side].append(tuple(at))
        self.assert_drawn(page["stones"], expected, f"game {game + 1} after its last shot")
        board = self.browser.evaluate(READ_BOARD)
        for side in (0, 1):
            for end in record["ends"]:
                points = max(0, end["score"] if side == 0 else -end["score"])
                self.assertEqual(board[side]["ends"][end["end"]], str(points), f"game {game + 1}, end {end['end'] + 1}")
                if whole:  # the hammer of an end the page did not see is not marked
                    self.assertEqual(board[side]["hammer"][end["end"]], side != end["first_side"],
                                     f"game {game + 1}, hammer of end {end['end'] + 1}")
            self.assertEqual(board[side]["total"], str(record["total"][side]), f"game {game + 1}, total")

    def save_screenshot(self):
        if ARGS.screenshot:
            save_screenshot(self.browser, ARGS.screenshot, VIEW)


def main():
    global ARGS
    ARGS, argv = parse_test_args("referee", "workdir")
    unittest.main(argv=argv, verbosity=2)


if __name__ == "__main__":
    main()
