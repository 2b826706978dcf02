#!/usr/bin/env python3
"""Writes the seed corpus of the JSON session fuzz target into
fuzz/corpus-fuzz_json_session/: the server's side of the real servers' record
of a whole game (tests/client/data/json-servers-game.jsonl) as either team,
and short conversations that end in each of the ways a hostile server may
choose.

    fuzz/make_json_session_corpus.py
"""
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "fuzz", "corpus-fuzz_json_session")


def server_side(team):
    lines = []
    with open(os.path.join(ROOT, "tests", "client", "data", "json-servers-game.jsonl"), encoding="utf-8") as record:
        for text in record:
            entry = json.loads(text)
            if entry["from"] != "server":
                continue
            message = entry["message"]
            if message["cmd"] == "is_ready":
                message["team"] = team
            lines.append(json.dumps(message, separators=(",", ":")))
    return lines


def main():
    os.makedirs(OUT, exist_ok=True)
    for name in os.listdir(OUT):
        os.remove(os.path.join(OUT, name))
    game = {team: server_side(team) for team in ("team0", "team1")}
    handshake = game["team0"][:3]
    first_update = game["team0"][3]
    last_update = game["team0"][-2]
    seeds = {
        "real_game_team0": game["team0"],
        "real_game_team1": game["team1"],
        "first_shot_then_result": handshake + [first_update, last_update, '{"cmd":"game_over"}'],
        "game_over_without_result": handshake + [first_update, '{"cmd":"game_over"}'],
        "deep_result": handshake + [last_update.replace('{"reason":"score","winner":"team0"}', "[" * 64 + "]" * 64)],
        "forged_command": ['{"cmd":"\\u001b[2J\\nmove end 0 shot 0: 1.000 ms from update to move"}'],
        "unknown_fields": [handshake[0].replace('"cmd"', '"junk":[[[{"a":1}]]],"cmd"')] + handshake[1:],
    }
    for name, lines in seeds.items():
        with open(os.path.join(OUT, name), "w", encoding="utf-8") as out:
            out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
