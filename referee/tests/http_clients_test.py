#!/usr/bin/env python3
"""Whole games through `pebblon-referee --protocol http`, with the engines as
clients of the hosted API:

- the standard-library client (clients/http_stdlib_client.py, written from
  the servers' description) against builtin:greedy as either team, and
  against itself with every stream dropped by the runner mid-game;
- the same client in mixed doubles against builtin:greedy as either team and
  against itself: every end set up, ten deliveries an end, the setups in
  the records;
- the player, `pebblon join`, in a two-end game whose streams the runner
  drops after the fifth shot: it opens the stream again and finishes;
- `check --protocol http` passes the client and fails a program that never
  joins;
- the match tools work over http as over the other protocols: start
  positions, shards and their resume, `summarize` of the shards' records,
  and an SPRT that stops the match once decided.

Every game must end normally (no fault of either side) and every client must
report a finished game without a broken promise of the API.

    http_clients_test.py REFEREE PEBBLON OUT_DIR
"""
import json
import pathlib
import shutil
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
CLIENT = f"python3 {HERE / 'clients' / 'http_stdlib_client.py'} {{url}} {{match}} {{user}} {{password-file}} {{team}}"
PLAYER = "{pebblon} join {{url}} --match {{match}} --user {{user}} --password-file {{password-file}} " \
         "--team {{team}} --rule {{rule}}"


def run_match(referee, out, args):
    shutil.rmtree(out, ignore_errors=True)
    command = [referee, "--protocol", "http", "--out", str(out), "--seed", "11"] + args
    done = subprocess.run(command, capture_output=True, text=True, timeout=900)
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(command)} exited {done.returncode}:\n{done.stdout}\n{done.stderr}")
    records = [json.loads(line) for line in (out / "games.jsonl").read_text().splitlines()]
    for r in records:
        if r["termination"]["reason"] != "normal":
            raise AssertionError(f"{out}: game {r['game']} ended by {r['termination']}")
        if r["settings"]["protocol"] != "http":
            raise AssertionError(f"{out}: a record of protocol {r['settings']['protocol']}")
    return records


def stderr_of(out, name_part):
    files = sorted((out / "stderr").glob(f"game-*{name_part}*.txt"))
    if not files:
        raise AssertionError(f"{out}: no standard-error file of {name_part}")
    return [f.read_text() for f in files]


def expect_clean_clients(out, name_part, expect_reopened=False):
    for text in stderr_of(out, name_part):
        last = text.strip().splitlines()[-1] if text.strip() else ""
        if "game over" not in last or not last.endswith(" 0 problems"):
            raise AssertionError(f"{out}: the client did not finish cleanly:\n{text[-2000:]}")
        if expect_reopened and "opening the stream again" not in text:
            raise AssertionError(f"{out}: the client never had to open its stream again:\n{text[-2000:]}")


# One start position: play goes on from the fifth stone of the first end.
START = {"name": "guard up", "end": 0, "stones": [[2.4, 8.0], [2.2, 4.6], None, [2.9, 5.5]]}
START_SHOT = 4


def run(command):
    return subprocess.run(command, capture_output=True, text=True, timeout=900)


def match_tools(referee, out_dir):
    starts = out_dir / "starts.json"
    starts.write_text(json.dumps([START]))
    out = out_dir / "starts-sharded"
    shutil.rmtree(out, ignore_errors=True)
    common = ["--protocol", "http", "--out", str(out), "--seed", "12", "--player-a", CLIENT, "--name-a", "stdlib",
              "--player-b", "builtin:greedy", "--ends", "1", "--pairs", "2", "--start", str(starts)]
    shard_files = []
    for shard in ("1/2", "2/2"):
        done = run([referee] + common + ["--shard", shard])
        if done.returncode != 0:
            raise AssertionError(f"shard {shard} exited {done.returncode}:\n{done.stdout}\n{done.stderr}")
        shard_files.append(out / f"games-shard-{shard.replace('/', '-of-')}.jsonl")
    games = [json.loads(line) for f in shard_files for line in f.read_text().splitlines()]
    if sorted(g["game"] for g in games) != [0, 1, 2, 3]:
        raise AssertionError(f"{out}: the two shards did not play games 0 to 3 once each")
    for g in games:
        if g["termination"]["reason"] != "normal" or g["start"]["name"] != START["name"]:
            raise AssertionError(f"{out}: game {g['game']}: {g['termination']}, start {g['start']}")
        if g["shots"][0]["shot"] != START_SHOT:
            raise AssertionError(f"{out}: game {g['game']} did not go on from the start position's shot")
    expect_clean_clients(out, "stdlib")

    done = run([referee, "summarize"] + [str(f) for f in shard_files])
    if done.returncode != 0 or "(4 games)" not in done.stdout:
        raise AssertionError(f"summarize of both shards:\n{done.stdout}\n{done.stderr}")

    done = run([referee] + common + ["--shard", "1/2", "--resume"])
    if done.returncode != 0 or "Resuming: 1 complete pair(s)" not in done.stdout or "Started game" in done.stdout:
        raise AssertionError(f"resuming a complete shard played again:\n{done.stdout}\n{done.stderr}")

    # With alpha = beta = 1/2 both bounds are zero: the first pair decides.
    out = out_dir / "sprt"
    records = run_match(referee, out, ["--player-a", CLIENT, "--name-a", "stdlib", "--player-b", "builtin:greedy",
                                       "--ends", "1", "--pairs", "5", "--sprt", "0", "4", "0.5", "0.5"])
    if len(records) != 2:
        raise AssertionError(f"{out}: the SPRT did not stop the match after its first pair ({len(records)} games)")


def main():
    referee, pebblon, out_dir = sys.argv[1], sys.argv[2], pathlib.Path(sys.argv[3])
    out_dir.mkdir(parents=True, exist_ok=True)

    out = out_dir / "stdlib-vs-greedy"
    records = run_match(referee, out, ["--player-a", CLIENT, "--player-b", "builtin:greedy", "--name-a", "stdlib",
                                       "--ends", "2", "--pairs", "1"])
    if len(records) != 2 or {r["a_side"] for r in records} != {0, 1}:
        raise AssertionError(f"{out}: expected the client as team0 and as team1")
    expect_clean_clients(out, "stdlib")

    out = out_dir / "stdlib-vs-stdlib-dropped"
    run_match(referee, out, ["--player-a", CLIENT, "--player-b", CLIENT, "--name-a", "one", "--name-b", "two",
                             "--ends", "1", "--games", "1", "--http-drop-streams-after", "3"])
    expect_clean_clients(out, "one", expect_reopened=True)
    expect_clean_clients(out, "two", expect_reopened=True)

    out = out_dir / "mixed-doubles-stdlib-vs-greedy"
    records = run_match(referee, out, ["--game", "mixed-doubles", "--positioned-stones-pattern", "4",
                                       "--player-a", CLIENT, "--player-b", "builtin:greedy", "--name-a", "stdlib",
                                       "--ends", "3", "--pairs", "1"])
    if len(records) != 2 or {r["a_side"] for r in records} != {0, 1}:
        raise AssertionError(f"{out}: expected the client as team0 and as team1")
    expect_clean_clients(out, "stdlib")
    out = out_dir / "mixed-doubles-stdlib-vs-stdlib"
    records += run_match(referee, out, ["--game", "mixed-doubles", "--player-a", CLIENT, "--player-b", CLIENT,
                                        "--name-a", "one", "--name-b", "two", "--ends", "3", "--games", "1"])
    expect_clean_clients(out, "one")
    expect_clean_clients(out, "two")
    for r in records:
        if r["settings"].get("game") != "mixed-doubles" or r["settings"]["rules"] != "modified-fgz":
            raise AssertionError(f"{out}: not a mixed-doubles record: {r['settings']}")
        for end in r["ends"]:
            shots = [s for s in r["shots"] if s["end"] == end["end"]]
            if len(shots) != 10 or "setup" not in end:
                raise AssertionError(f"{out}: end {end['end']} has {len(shots)} shots, setup {end.get('setup')}")

    out = out_dir / "pebblon-dropped"
    records = run_match(referee, out, ["--player-a", PLAYER.format(pebblon=pebblon), "--player-b", "builtin:greedy",
                                       "--name-a", "pebblon", "--ends", "2", "--games", "1",
                                       "--http-drop-streams-after", "5"])
    if len(records[0]["shots"]) < 32:
        raise AssertionError(f"{out}: {len(records[0]['shots'])} shots in a two-end game")
    text = stderr_of(out, "pebblon")[0]
    if "event stream dropped" not in text or "game result:" not in text:
        raise AssertionError(f"{out}: pebblon did not reopen its stream and finish:\n{text[-3000:]}")
    # `check --protocol http`: the client passes every step; a program that never joins fails them.
    for command, status in ((CLIENT, 0), ("sleep 60", 1)):
        done = subprocess.run([referee, "check", "--protocol", "http", "--ready-timeout-ms", "1000", "--grace-ms",
                               "500", command], capture_output=True, text=True, timeout=300)
        if done.returncode != status or "check " not in done.stdout:
            raise AssertionError(f"check {command!r}: status {done.returncode}, not {status}:\n{done.stdout}")
    match_tools(referee, out_dir)
    print("http clients: every game finished normally; check passes the client, fails a silent program;"
          " start positions, shards, resume, summarize and SPRT work over http")


if __name__ == "__main__":
    main()
