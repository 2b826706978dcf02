#!/usr/bin/env python3
"""A JSON server for measuring what one huge message costs the client.

    tests/client/huge_update_server.py PORT [--megabytes 31]

Serves one connection on 127.0.0.1 PORT as team0: the real servers' handshake
and the last update of their recorded game (tests/client/data/
json-servers-game.jsonl), whose `last_move` is given a trajectory that makes
the line MEGABYTES * 10^6 bytes long (0: as recorded), then `game_over`.
Run the client against it under /usr/bin/time -v to read its peak memory.
"""
import argparse
import json
import os
import socket

RECORD = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "json-servers-game.jsonl")
FRAME = '{"team0":[' + ",".join(['{"position":{"x":0.123456,"y":12.345678}}'] * 8) + "]}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("port", type=int)
    parser.add_argument("--megabytes", type=float, default=31.0)
    args = parser.parse_args()

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(1)
    with open(RECORD, encoding="utf-8") as record:
        server = [json.loads(line)["message"] for line in record if json.loads(line)["from"] == "server"]
    dc, is_ready, new_game, last = server[0], server[1], server[2], server[-2]
    is_ready["team"] = "team0"
    text = json.dumps(last, separators=(",", ":"))
    target = int(args.megabytes * 1e6)
    if target > len(text):
        frames = (target - len(text)) // (len(FRAME) + 1)
        trajectory = ',"trajectory":{"seconds_per_frame":0.001,"frames":[' + ",".join([FRAME] * frames) + "]}"
        at = text.index('"free_guard_zone_foul":false') + len('"free_guard_zone_foul":false')
        text = text[:at] + trajectory + text[at:]

    connection, _ = listener.accept()
    reader = connection.makefile("r", encoding="utf-8")
    for message in (dc, is_ready):
        connection.sendall((json.dumps(message) + "\n").encode())
        reader.readline()
    connection.sendall((json.dumps(new_game) + "\n").encode())
    connection.sendall((text + "\n").encode())
    connection.sendall(b'{"cmd":"game_over"}\n')
    reader.readline()  # the client closes
    print("sent an update of %d bytes" % len(text))


if __name__ == "__main__":
    main()
