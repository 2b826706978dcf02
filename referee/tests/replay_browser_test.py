#!/usr/bin/env python3
"""The replay page in a real browser.

Plays a small seeded match with the built-in players, makes its replay page
(during the match with --html, and afterwards with the replay subcommand),
opens it in headless Chromium, steps through shots with the keyboard and
reads back from the page where every stone is drawn, the score board, the
clocks and the address; then the same for records without paths. Saves a
screenshot of a shot that removes a stone.

    replay_browser_test.py REFEREE FAKE_PLAYER WORKDIR [--screenshot FILE]

FAKE_PLAYER is the referee tests' stand-in player; here it crashes, for a
game that ends abnormally.
"""

import json
import math
import os
import pathlib
import shutil
import subprocess
import sys
import time
import unittest

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools_pipe import Browser  # noqa: E402
from page_reading import (READ_BOARD, READ_CLOCKS, READ_STONES, STONE_RADIUS, parse_test_args,  # noqa: E402
                          save_screenshot, seconds_of)

POSITION_TOLERANCE_M = 0.01   # the page draws at about 60 px a metre; read back sub-pixel
ON_PATH_TOLERANCE_M = 0.02
REST_TIMEOUT_S = 30.0
VIEW = (1400, 820)
SEED = 7

ARGS = None


def decode_path(stone):
    points = [(stone["start"][0] / 1000, stone["start"][1] / 1000)]
    steps = stone["steps"]
    for i in range(0, len(steps), 2):
        x, y = points[-1]
        points.append((x + steps[i] / 1000, y + steps[i + 1] / 1000))
    return points


def distance_to_polyline(p, points):
    best = math.inf
    for a, b in zip(points, points[1:] or points):
        ax, ay = a
        bx, by = b
        dx, dy = bx - ax, by - ay
        length2 = dx * dx + dy * dy
        u = 0.0 if length2 == 0 else max(0.0, min(1.0, ((p[0] - ax) * dx + (p[1] - ay) * dy) / length2))
        best = min(best, math.hypot(p[0] - ax - u * dx, p[1] - ay - u * dy))
    return best


def run(*command):
    done = subprocess.run(command, capture_output=True, text=True, timeout=300)
    if done.returncode != 0:
        raise AssertionError(f"{command} failed ({done.returncode}):\n{done.stdout}\n{done.stderr}")
    return done.stdout


class ReplayInBrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        work = pathlib.Path(ARGS.workdir)
        shutil.rmtree(work, ignore_errors=True)
        work.mkdir(parents=True)
        cls.work = work
        cls.during = work / "match" / "match.html"
        run(ARGS.referee, "--player-a", "builtin:greedy", "--player-b", "builtin:greedy",
            "--name-a", "alpha", "--name-b", "beta", "--pairs", "1", "--ends", "2", "--seed", str(SEED),
            "--out", str(work / "match"), "--html", str(cls.during))
        records = work / "match" / "games.jsonl"
        cls.games = [json.loads(line) for line in records.read_text().splitlines() if line.strip()]
        cls.page = work / "replay.html"
        run(ARGS.referee, "replay", str(records), "-o", str(cls.page))
        # The same games as an older referee wrote them: no paths.
        old = work / "old.jsonl"
        stripped = []
        for game in cls.games:
            game = json.loads(json.dumps(game))
            for shot in game["shots"]:
                shot.pop("paths", None)
            stripped.append(json.dumps(game))
        old.write_text("\n".join(stripped) + "\n")
        cls.old_page = work / "old.html"
        run(ARGS.referee, "replay", str(old), "-o", str(cls.old_page))
        # Games lost by a crash, one of them before any shot, replayed with the match's games.
        run(ARGS.referee, "--player-a", "builtin:greedy", "--player-b", f"{ARGS.fake_player} crash {work}/pid 3",
            "--name-b", "crasher", "--games", "1", "--ends", "1", "--seed", str(SEED), "--out", str(work / "crash"))
        run(ARGS.referee, "--player-a", f"{ARGS.fake_player} crash {work}/pid 1", "--player-b", "builtin:greedy",
            "--name-a", "early", "--games", "1", "--ends", "1", "--seed", str(SEED), "--out", str(work / "early"))
        crash, early = work / "crash" / "games.jsonl", work / "early" / "games.jsonl"
        cls.crashed = json.loads(crash.read_text().splitlines()[0])
        cls.both_page = work / "both.html"
        run(ARGS.referee, "replay", str(records), str(crash), str(early), "-o", str(cls.both_page))
        # A game of the newer servers (JSON protocol, their physics and rules), drawn on the same sheet.
        run(ARGS.referee, "--protocol", "json", "--physics", "fcv1", "--rules", "five-rock",
            "--player-a", "builtin:greedy", "--player-b", "builtin:draw", "--games", "1", "--ends", "1",
            "--seed", str(SEED), "--out", str(work / "fcv1"))
        fcv1 = work / "fcv1" / "games.jsonl"
        cls.fcv1_game = json.loads(fcv1.read_text().splitlines()[0])
        cls.fcv1_page = work / "fcv1.html"
        run(ARGS.referee, "replay", str(fcv1), "-o", str(cls.fcv1_page))
        cls.browser = Browser(*VIEW).__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.browser.__exit__(None, None, None)

    # ---- helpers ----
    def open_at(self, page, game, shot):
        s = self.games[game]["shots"][shot]
        self.browser.open(f"{page.as_uri()}#g{game + 1}-e{s['end'] + 1}-s{s['shot'] + 1}")
        self.wait_for_rest()

    def wait_for_rest(self):
        deadline = time.monotonic() + REST_TIMEOUT_S
        while self.browser.evaluate("document.body.dataset.phase") != "rest":
            self.assertLess(time.monotonic(), deadline, "the shot never came to rest")
            time.sleep(0.05)

    def address(self):
        return self.browser.evaluate("location.hash")

    def expected_address(self, game, shot):
        s = self.games[game]["shots"][shot]
        return f"#g{game + 1}-e{s['end'] + 1}-s{s['shot'] + 1}"

    def assert_stones(self, game, shot):
        self.assert_stones_of(self.games[game], shot)

    def assert_stones_of(self, record, shot):
        drawn = self.browser.evaluate(READ_STONES)
        expected = record["shots"][shot]["after"]
        for slot, (want, got) in enumerate(zip(expected, drawn)):
            where = f"game {record['game'] + 1}, shot index {shot}, stone {slot + 1}"
            if want is None:
                self.assertIsNone(got, f"{where}: out of play but drawn at {got}")
                continue
            self.assertIsNotNone(got, f"{where}: in play at {want} but not drawn")
            self.assertAlmostEqual(got[0], want[0], delta=POSITION_TOLERANCE_M, msg=where)
            self.assertAlmostEqual(got[1], want[1], delta=POSITION_TOLERANCE_M, msg=where)
            self.assertAlmostEqual(got[2], STONE_RADIUS, delta=0.005, msg=f"{where}: radius")

    def assert_board_and_clocks(self, game, shot):
        record = self.games[game]
        current = record["shots"][shot]
        scored = current["end"] if current["shot"] == 15 else current["end"] - 1
        board = self.browser.evaluate(READ_BOARD)
        for side in (0, 1):
            total = 0
            for end in record["ends"]:
                cell = board[side]["ends"][end["end"]]
                hammer_side = 1 - end["first_side"]
                self.assertEqual(board[side]["hammer"][end["end"]], hammer_side == side,
                                 f"hammer of end {end['end'] + 1}")
                if end["end"] > scored:
                    self.assertEqual(cell, "", f"end {end['end'] + 1} not played yet at this shot")
                    continue
                points = max(0, end["score"] if side == 0 else -end["score"])
                total += points
                self.assertEqual(cell, str(points), f"side {side}, end {end['end'] + 1}")
            self.assertEqual(board[side]["total"], str(total), f"side {side} total")
        clocks = self.browser.evaluate(READ_CLOCKS)
        for side in (0, 1):
            self.assertAlmostEqual(seconds_of(clocks[side]), current["time_left_ms"][side] / 1000, delta=0.051,
                                   msg=f"clock of side {side}: {clocks[side]}")

    def removal_shot(self, game):
        """A shot that knocks a stone other than the delivered one out of play:
        of those, the one that leaves the most stones on the sheet."""
        shots = self.games[game]["shots"]
        best = None
        for i, shot in enumerate(shots):
            if shot["shot"] == 0:
                continue
            before, after = shots[i - 1]["after"], shot["after"]
            gone = [k for k in range(16) if before[k] is not None and after[k] is None]
            remaining = sum(stone is not None for stone in after)
            if gone and (best is None or remaining > best[2]):
                best = (i, gone, remaining)
        if best is None:
            self.fail("the seeded match has no takeout to replay; pick another seed")
        return best[0], best[1]

    # ---- tests ----
    def test_the_page_written_during_the_match_is_the_replay_of_its_records(self):
        self.assertEqual(self.during.read_bytes(), self.page.read_bytes())
        self.assertNotIn("http://", self.page.read_text().replace("http://www.w3.org/2000/svg", ""))
        self.assertNotIn("https://", self.page.read_text())

    def test_keyboard_steps_through_shots_and_ends(self):
        self.open_at(self.page, 0, 0)
        self.assert_stones(0, 0)
        for _ in range(5):  # pressed during the animations: each skips to the next shot
            self.browser.press("ArrowRight")
        self.wait_for_rest()
        self.assertEqual(self.address(), self.expected_address(0, 5))
        self.assert_stones(0, 5)
        self.assert_board_and_clocks(0, 5)
        self.browser.press("ArrowLeft")
        self.wait_for_rest()
        self.assertEqual(self.address(), self.expected_address(0, 4))
        self.assert_stones(0, 4)
        self.browser.press("ArrowDown")
        self.wait_for_rest()
        self.assertEqual(self.address(), self.expected_address(0, 16))
        self.assert_stones(0, 16)
        self.assert_board_and_clocks(0, 16)
        self.browser.press("ArrowLeft")  # the last shot of the first end: its score is on the board
        self.wait_for_rest()
        self.assertEqual(self.address(), self.expected_address(0, 15))
        self.assert_stones(0, 15)
        self.assert_board_and_clocks(0, 15)
        self.browser.press("ArrowUp")
        self.wait_for_rest()
        self.assertEqual(self.address(), self.expected_address(0, 0))

    def test_a_link_opens_its_shot_in_the_second_game(self):
        last = len(self.games[1]["shots"]) - 1
        self.open_at(self.page, 1, last)
        self.assertEqual(self.address(), self.expected_address(1, last))
        self.assert_stones(1, last)
        self.assert_board_and_clocks(1, last)
        title = self.browser.evaluate("document.getElementById('match-line').textContent")
        self.assertIn(f"{self.games[1]['total'][0]} – {self.games[1]['total'][1]}", title)

    def test_a_takeout_moves_along_its_path_and_the_removed_stone_leaves(self):
        game = 0
        index, gone = self.removal_shot(game)
        shot = self.games[game]["shots"][index]
        delivered = shot["shot"]
        path = next(p for p in shot["paths"]["stones"] if p["slot"] == delivered)
        points = decode_path(path)
        self.assertTrue(any("left_ms" in p for p in shot["paths"]["stones"] if p["slot"] in gone),
                        "the record gives the moment the stone left play")
        self.open_at(self.page, game, index - 1)
        self.assertIsNotNone(self.browser.evaluate(READ_STONES)[gone[0]], "the stone is there before the shot")
        self.browser.press("ArrowRight")
        seen_moving = []
        deadline = time.monotonic() + REST_TIMEOUT_S
        while time.monotonic() < deadline:
            phase = self.browser.evaluate("document.body.dataset.phase")
            drawn = self.browser.evaluate(READ_STONES)
            if phase != "moving":
                break
            if drawn[delivered] is not None:
                seen_moving.append(drawn[delivered])
        self.assertGreaterEqual(len(seen_moving), 5, "the shot was animated")
        for at in seen_moving:
            self.assertLess(distance_to_polyline(at, points), ON_PATH_TOLERANCE_M,
                            f"the delivered stone drawn at {at} is off its recorded path")
        self.assertGreater(max(a[1] for a in seen_moving) - min(a[1] for a in seen_moving), 5.0,
                           "the delivered stone travelled down the sheet")
        self.wait_for_rest()
        self.assertEqual(self.address(), self.expected_address(game, index))
        self.assert_stones(game, index)
        ghosts = self.browser.evaluate(
            "[...document.querySelectorAll('#ghosts [data-slot]')].map((g) => Number(g.dataset.slot))")
        for slot in gone:
            self.assertIn(slot, ghosts, f"stone {slot + 1} left a mark where it went out")
        info = self.browser.evaluate("document.getElementById('shot-info').textContent")
        for slot in gone:
            self.assertIn(f"stone {slot + 1}", info)
        self.assertIn("Miss", info)
        if ARGS.screenshot:
            save_screenshot(self.browser, ARGS.screenshot, VIEW)

    def test_records_without_paths_replay_positions(self):
        game = 0
        index, gone = self.removal_shot(game)
        self.open_at(self.old_page, game, index)
        self.assert_stones(game, index)
        self.assert_board_and_clocks(game, index)
        self.assertIn("positions only", self.browser.evaluate("document.getElementById('shot-info').textContent"))
        self.browser.press("ArrowLeft")
        self.wait_for_rest()
        self.assert_stones(game, index - 1)
        self.browser.press("ArrowRight")
        self.wait_for_rest()
        self.assert_stones(game, index)

    def test_a_game_of_the_newer_servers_is_drawn_on_the_same_sheet(self):
        record = self.fcv1_game
        self.assertEqual(record["settings"]["physics"], "fcv1")
        for index in (4, len(record["shots"]) - 1):
            s = record["shots"][index]
            self.browser.open(f"{self.fcv1_page.as_uri()}#g1-e{s['end'] + 1}-s{s['shot'] + 1}")
            self.wait_for_rest()
            self.assert_stones_of(record, index)
        # Their stones are released two metres further back: the sheet reaches there.
        release = self.browser.evaluate("document.querySelector('circle.release').getAttribute('cy')")
        self.assertAlmostEqual(-float(release), 43.285, delta=0.001)

    def test_an_abnormal_ending_is_named(self):
        self.assertEqual(self.crashed["termination"]["reason"], "crash")
        last = len(self.crashed["shots"]) - 1
        s = self.crashed["shots"][last]
        self.browser.open(f"{self.both_page.as_uri()}#g3-e{s['end'] + 1}-s{s['shot'] + 1}")
        self.wait_for_rest()
        games = self.browser.evaluate("[...document.querySelectorAll('#game-list button')].map((b) => b.textContent)")
        self.assertEqual(len(games), 4)
        self.assertIn("(crash)", games[2])
        banner = "(() => { const b = document.getElementById('termination'); return b.hidden ? '' : b.textContent; })()"
        self.assertIn("crasher loses by crash", self.browser.evaluate(banner))
        self.assert_stones_of(self.crashed, last)
        self.browser.open(f"{self.both_page.as_uri()}#g4")
        self.wait_for_rest()
        self.assertIn("early loses by crash", self.browser.evaluate(banner))
        self.assertIn("No shot", self.browser.evaluate("document.getElementById('where').textContent"))
        self.browser.press("ArrowRight")  # nothing to step to, and nothing breaks
        self.browser.press("ArrowDown")
        self.assertEqual(self.address(), "#g4")
        self.browser.open(f"{self.both_page.as_uri()}#g1-e1-s1")
        self.wait_for_rest()
        self.assertTrue(self.browser.evaluate("document.getElementById('termination').hidden"))

    def test_the_buttons_and_the_game_list_answer_the_mouse(self):
        self.open_at(self.page, 0, 3)
        self.browser.click('#game-list button[data-game="2"]')
        self.wait_for_rest()
        self.assertEqual(self.address(), self.expected_address(1, 0))
        self.browser.click("#next-end")
        self.wait_for_rest()
        self.assertEqual(self.address(), self.expected_address(1, 16))
        self.browser.click("#next-shot")
        self.wait_for_rest()
        self.assertEqual(self.address(), self.expected_address(1, 17))
        self.assert_stones(1, 17)
        self.browser.click("#prev-end")
        self.wait_for_rest()
        self.assertEqual(self.address(), self.expected_address(1, 16))
        self.browser.press(" ")  # with the clicked button focused, space still plays
        self.assertEqual(self.address(), self.expected_address(1, 17))
        self.browser.press(" ")
        self.wait_for_rest()

    def test_space_plays_and_pauses(self):
        self.open_at(self.page, 0, 0)
        self.browser.press(" ")
        self.assertEqual(self.browser.evaluate("document.body.dataset.phase"), "moving")
        self.assertEqual(self.address(), self.expected_address(0, 1))
        self.browser.press(" ")
        self.browser.press("ArrowRight")  # skips the running animation: paused, it stops there
        self.wait_for_rest()
        time.sleep(1.5)  # longer than the pause between shots while playing
        self.assertEqual(self.browser.evaluate("document.body.dataset.phase"), "rest")
        self.assertEqual(self.address(), self.expected_address(0, 2))
        self.assert_stones(0, 2)


def main():
    global ARGS
    ARGS, argv = parse_test_args("referee", "fake_player", "workdir")
    unittest.main(argv=argv, verbosity=2)


if __name__ == "__main__":
    main()
