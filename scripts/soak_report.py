#!/usr/bin/env python3
"""Budget-relative report of a soak run, from the referee's records.

    scripts/soak_report.py OUT_DIR [--engine PREFIX] [--limit-ms MS]

Reads OUT_DIR/games.jsonl and the players' standard error in OUT_DIR/stderr.
For every reply of an engine whose name starts with PREFIX (default
"pebblon") it recomputes the thinking budget the player gave its workers
(from the remaining time in the "GO" and the shots it still throws, as the
player does) and reports how far past that budget the reply came, measured
by the referee from sending "GO" to reading "BESTSHOT". A reply with a
budget takes at least that long unless a candidate was played at once; a
clock too short to search is answered without one. Replies to a short clock
(at most NEAR_CLOCK_END_MS) are also reported against the clock itself: the
distribution of (reply time - remaining clock), which must stay below 0.
When the player ran under
`/usr/bin/time -f 'peak_rss_kb %M'`, its peak resident memory per game is
read from its standard error.

Games of JSON engines (the newer servers' protocol) have no "GO": every
reply is reported against the clock the engine's update showed (one budget
for the regular ends, a fresh one at each extra end): reply minus clock,
which must stay below 0, in all ends and in the extra ends alone.

Exits 1 if any game of the engine ended abnormally or any reply came later
than its budget plus --limit-ms (default 100).
"""
import argparse
import glob
import json
import os
import re
import statistics
import sys

DEFAULT_BUDGET_MS = 5000
UNLIMITED_CLOCK_MS = 2147483647
CLOCK_RESERVE_MS = 2000
PER_SHOT_RESERVE_MS = 400
REPLY_OVERHEAD_RESERVE_MS = 500
LATER_REPLY_RESERVE_MS = 30
MIN_SEARCH_BUDGET_MS = 1
# Replies to a clock at most this long are reported against the clock itself.
NEAR_CLOCK_END_MS = 2000


def own_shots_left(shot, end, num_ends):
    # An extra end is a last end under either convention for the number of ends.
    return (15 - min(max(shot, 0), 15)) // 2 + 1 + 8 * max(0, num_ends - 1 - end)


def thinking_budget_ms(time_left_ms, shot, end, num_ends):
    """The player's budget, or None when it answers without a search."""
    if time_left_ms in (-1, UNLIMITED_CLOCK_MS):
        return DEFAULT_BUDGET_MS
    t = own_shots_left(shot, end, num_ends)
    long_reserve = CLOCK_RESERVE_MS + PER_SHOT_RESERVE_MS * t
    if time_left_ms > long_reserve:
        return (time_left_ms - long_reserve) // t
    spare = time_left_ms - REPLY_OVERHEAD_RESERVE_MS - LATER_REPLY_RESERVE_MS * (t - 1)
    return spare // t if spare >= MIN_SEARCH_BUDGET_MS * t else None


def percentiles(values):
    v = sorted(values)
    pick = lambda q: v[min(len(v) - 1, int(q * len(v)))]
    return "median %.1f, 95%% %.1f, 99%% %.1f, worst %.1f" % (statistics.median(v), pick(0.95), pick(0.99), v[-1])


def asked_states(record, side):
    """(time left, shot, end, number of ends) of every "GO" sent to `side`, in order."""
    state = (0, 0, 1)
    asked = []
    for m in record["messages"]:
        if "to" not in m or m["to"] not in (side, -1):
            continue
        words = m["text"].split()
        if not words:
            continue
        if words[0] == "SETSTATE":
            state = tuple(int(w) for w in words[1:4])
        elif words[0] == "GO" and m["to"] == side:
            # The player reads a time of 0 as "no time given" (-1).
            ms = int(words[1 + side])
            asked.append((ms if ms != 0 else -1,) + state)
    return asked


def side_names(record):
    """The engines' names by game side."""
    names = [record["engines"]["a"], record["engines"]["b"]]
    return names[::-1] if record["a_side"] == 1 else names


def count_abnormal(record, names, engine, abnormal):
    """Counts the game's abnormal ending by reason when an engine named `engine...` caused it."""
    term = record["termination"]
    if term["reason"] != "normal" and term["side"] in (0, 1) and names[term["side"]].startswith(engine):
        abnormal[term["reason"]] = abnormal.get(term["reason"], 0) + 1


def json_asked_clocks(record, side):
    """(clock ms, end) of every update that asked `side` (its team) to move, in order."""
    team = "team%d" % side
    asked = []
    for m in record["messages"]:
        if m.get("to") != -1 or not m["text"].startswith("{"):
            continue
        try:
            update = json.loads(m["text"])
        except ValueError:
            continue
        if update.get("cmd") != "update" or update.get("next_team") != team:
            continue
        state = update["state"]
        asked.append((round(1000 * state["thinking_time_remaining"][team]), state["end"]))
    return asked


def json_report(records, engine):
    """Replies of JSON engines against their clock; returns the number of abnormal endings."""
    abnormal = {}
    replies = []  # (think - clock, think, clock, extra end, game, end, shot, name)
    for r in records:
        names = side_names(r)
        count_abnormal(r, names, engine, abnormal)
        for side in (0, 1):
            if not names[side].startswith(engine):
                continue
            shots = [s for s in r["shots"] if s["side"] == side]
            for s, (clock, end) in zip(shots, json_asked_clocks(r, side)):
                replies.append((s["think_ms"] - clock, s["think_ms"], clock, end >= r["settings"]["ends"],
                                r["game"] + 1, s["end"], s["shot"], names[side]))
    normal = sum(1 for r in records if r["termination"]["reason"] == "normal")
    print("games: %d recorded, %d completed normally" % (len(records), normal))
    print("%s abnormal endings: %s" % (engine, ", ".join("%s %d" % kv for kv in sorted(abnormal.items()))
                                       if abnormal else "none"))
    extra = [x for x in replies if x[3]]
    print("replies: %d, of which %d in extra ends" % (len(replies), len(extra)))
    if replies:
        print("reply, ms: %s" % percentiles(x[1] for x in replies))
        for title, group in (("all replies", replies), ("extra ends", extra)):
            if not group:
                continue
            print("reply minus clock (%s), ms: %s" % (title, percentiles(x[0] for x in group)))
            worst = max(group)
            print("  closest to the clock: %.1f ms for a clock of %d ms (%.1f ms left) in game %d, end %d, shot %d"
                  " (%s)" % (worst[1], worst[2], -worst[0], worst[4], worst[5], worst[6], worst[7]))
    return len(abnormal)


def peak_rss_kb(out_dir, game_number, name):
    path = os.path.join(out_dir, "stderr", "game-%04d-%s.txt" % (game_number, name))
    try:
        with open(path, errors="replace") as f:
            found = re.findall(r"^peak_rss_kb (\d+)$", f.read(), re.M)
    except OSError:
        return None
    return int(found[-1]) if found else None


def print_memory(out_dir, records, engine):
    """Peak resident memory of the engine's process in every game, when it was measured."""
    memory = []  # (game, name, kB)
    for r in records:
        names = side_names(r)
        for name in names:
            if name.startswith(engine):
                kb = peak_rss_kb(out_dir, r["game"] + 1, name)
                if kb is not None:
                    memory.append((r["game"] + 1, name, kb))
    if not memory:
        return
    kbs = [kb for _, _, kb in memory]
    print("peak memory per game, MiB: min %.0f, max %.0f; in game order: %s" %
          (min(kbs) / 1024, max(kbs) / 1024, " ".join("%.0f" % (kb / 1024) for _, _, kb in memory)))
    half = len(kbs) // 2
    if half:
        print("mean peak, first half of the games %.0f MiB, second half %.0f MiB" %
              (statistics.mean(kbs[:half]) / 1024, statistics.mean(kbs[half:]) / 1024))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out_dir")
    parser.add_argument("--engine", default="pebblon", help="name prefix of the engines reported")
    parser.add_argument("--limit-ms", type=float, default=100.0, help="lateness allowed past the budget")
    args = parser.parse_args()

    records = []
    for path in sorted(glob.glob(os.path.join(args.out_dir, "games*.jsonl"))):
        with open(path) as f:
            records += [json.loads(line) for line in f if line.strip()]
    if not records:
        print("no games recorded in %s" % args.out_dir)
        return 1

    if all(r["settings"].get("protocol") == "json" for r in records):
        failed = json_report(records, args.engine)
        print_memory(args.out_dir, records, args.engine)
        return 1 if failed else 0

    abnormal = {}
    replies = []  # (think - budget, think, budget, game, end, shot, name); budget None: no search
    near_end = []  # (think - clock, think, clock, searched, game, end, shot, name) for short clocks
    for r in records:
        names = side_names(r)
        count_abnormal(r, names, args.engine, abnormal)
        for side in (0, 1):
            if not names[side].startswith(args.engine):
                continue
            shots = [s for s in r["shots"] if s["side"] == side]
            for s, (ms, shot, end, num_ends) in zip(shots, asked_states(r, side)):
                budget = thinking_budget_ms(ms, shot, end, num_ends)
                replies.append((s["think_ms"] - (budget or 0), s["think_ms"], budget, r["game"] + 1, s["end"],
                                s["shot"], names[side]))
                if 0 < ms <= NEAR_CLOCK_END_MS:
                    near_end.append((s["think_ms"] - ms, s["think_ms"], ms, budget is not None, r["game"] + 1,
                                     s["end"], s["shot"], names[side]))

    normal = sum(1 for r in records if r["termination"]["reason"] == "normal")
    print("games: %d recorded, %d completed normally" % (len(records), normal))
    print("%s abnormal endings: %s" % (args.engine, ", ".join("%s %d" % kv for kv in sorted(abnormal.items()))
                                       if abnormal else "none"))
    searched = [x for x in replies if x[2] is not None]
    unsearched = [x for x in replies if x[2] is None]
    late = [x for x in replies if x[0] > args.limit_ms]
    print("replies: %d, of which %d with a search budget, %d answered without a search" %
          (len(replies), len(searched), len(unsearched)))
    if searched:
        print("searched reply minus budget, ms: %s" % percentiles(x[0] for x in searched))
        worst = max(searched)
        print("worst reply: %.1f ms for a budget of %d ms (+%.1f ms) in game %d, end %d, shot %d (%s)" %
              (worst[1], worst[2], worst[0], worst[3], worst[4], worst[5], worst[6]))
        ratio = max(searched, key=lambda x: x[1] / max(x[2], 1))
        print("largest reply/budget ratio: %.2f (%.1f ms for %d ms) in game %d, end %d, shot %d" %
              (ratio[1] / max(ratio[2], 1), ratio[1], ratio[2], ratio[3], ratio[4], ratio[5]))
    if unsearched:
        print("reply without a search, ms: %s" % percentiles(x[1] for x in unsearched))
    if near_end:
        print("replies to a clock of at most %d ms: %d (%d searched)" %
              (NEAR_CLOCK_END_MS, len(near_end), sum(1 for x in near_end if x[3])))
        print("  reply minus clock, ms: %s" % percentiles(x[0] for x in near_end))
        counts = {}
        for x in near_end:
            low = int(x[0] // 100) * 100
            counts[low] = counts.get(low, 0) + 1
        print("  in 100 ms bins: %s" % ", ".join("[%d, %d): %d" % (low, low + 100, counts[low])
                                                  for low in sorted(counts)))
        worst = max(near_end)
        print("  closest to the clock: %.1f ms for a clock of %d ms (%+.1f ms, %s) in game %d, end %d, shot %d (%s)" %
              (worst[1], worst[2], worst[0], "searched" if worst[3] else "no search", worst[4], worst[5],
               worst[6], worst[7]))
    print("replies later than budget + %.0f ms: %d" % (args.limit_ms, len(late)))
    for x in sorted(late, reverse=True)[:10]:
        print("  +%.1f ms: %.1f ms for %s ms, game %d, end %d, shot %d (%s)" %
              ((x[0], x[1], "no search" if x[2] is None else x[2]) + x[3:]))
    print_memory(args.out_dir, records, args.engine)
    return 1 if abnormal or late else 0


if __name__ == "__main__":
    sys.exit(main())
