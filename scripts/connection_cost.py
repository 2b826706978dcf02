#!/usr/bin/env python3
"""What the connection costs a JSON engine per move, from the referee's records.

    scripts/connection_cost.py OUT_DIR [--engine PREFIX]

For every move of an engine whose name starts with PREFIX (default
"pebblon") it pairs the time the referee charged (from writing the update to
reading the move, `think_ms` in OUT_DIR/games.jsonl) with the time the player
measured itself (from reading the update to writing the move, the lines
"move end E shot S: T ms from update to move" in OUT_DIR/stderr), and prints
the distribution of the difference: what the sockets, the kernel and the
scheduler add to the player's own time.
"""
import argparse
import glob
import json
import os
import re
import statistics
import sys

MOVE_LINE = re.compile(r"^move end (\d+) shot (\d+): ([0-9.]+) ms from update to move$")


def quantile(sorted_values, q):
    return sorted_values[min(len(sorted_values) - 1, int(q * len(sorted_values)))]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out_dir")
    parser.add_argument("--engine", default="pebblon")
    args = parser.parse_args()

    differences = []
    own_times = []
    with open(os.path.join(args.out_dir, "games.jsonl"), encoding="utf-8") as records:
        for line in records:
            if not line.endswith("\n"):
                continue
            game = json.loads(line)
            sides = [s for s, name in enumerate(game["sides"]) if name.startswith(args.engine)]
            if len(sides) != 1:
                continue
            side = sides[0]
            pattern = os.path.join(args.out_dir, "stderr", "game-%04d-%s*.txt" % (game["game"] + 1, args.engine))
            files = glob.glob(pattern)
            if len(files) != 1:
                print("no single stderr file for game %d (%s)" % (game["game"], pattern), file=sys.stderr)
                return 1
            measured = {}
            with open(files[0], encoding="utf-8", errors="replace") as log:
                for text in log:
                    m = MOVE_LINE.match(text.strip())
                    if m:
                        measured[(int(m.group(1)), int(m.group(2)))] = float(m.group(3))
            for shot in game["shots"]:
                key = (shot["end"], shot["shot"])
                if shot["side"] != side or key not in measured:
                    continue
                own_times.append(measured[key])
                differences.append(shot["think_ms"] - measured[key])

    if not differences:
        print("no moves of %s found" % args.engine, file=sys.stderr)
        return 1
    differences.sort()
    print("moves: %d (player's own time: median %.1f ms, max %.1f ms)" %
          (len(differences), statistics.median(own_times), max(own_times)))
    print("charged - measured by the player, ms: min %.3f  median %.3f  p90 %.3f  p99 %.3f  max %.3f" %
          (differences[0], statistics.median(differences), quantile(differences, 0.9),
           quantile(differences, 0.99), differences[-1]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
