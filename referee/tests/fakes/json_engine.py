#!/usr/bin/env python3
"""A tiny engine of the JSON protocol for the referee's tests.

Usage: json_engine.py [--fault KIND] [--shot draw|blank] [--log FILE] HOST PORT

It connects, answers dc and is_ready, and moves whenever an update names its
team: a draw near the tee, or (--shot blank) a stone through the back line.
--log appends every line it receives. --fault makes it misbehave once, at its
first turn (or in the handshake): garbage, unknown-cmd, out-of-turn,
disconnect, crash, bad-order, late, concede.
"""
import argparse
import json
import socket
import sys
import time

DRAW = {"type": "shot", "velocity": {"x": 0.131, "y": 2.398}, "rotation": "ccw"}
BLANK = {"type": "shot", "velocity": {"x": 0.0, "y": 3.6}, "rotation": "cw"}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--fault", default="")
    parser.add_argument("--shot", default="draw")
    parser.add_argument("--log", default="")
    parser.add_argument("host")
    parser.add_argument("port", type=int)
    args = parser.parse_args()

    conn = socket.create_connection((args.host, args.port))
    conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    stream = conn.makefile("r", encoding="utf-8")
    log = open(args.log, "a", encoding="utf-8") if args.log else None
    team = None

    def send(message):
        conn.sendall((json.dumps(message) + "\n").encode())

    for line in stream:
        if log:
            log.write(line)
            log.flush()
        message = json.loads(line)
        cmd = message["cmd"]
        if cmd == "dc":
            send({"cmd": "dc_ok", "name": "tiny"})
        elif cmd == "is_ready":
            team = message["team"]
            send({"cmd": "ready_ok", "player_order": [0, 0, 1, 2] if args.fault == "bad-order" else [3, 2, 1, 0]})
        elif cmd == "update":
            if message["next_team"] is None:
                continue
            if message["next_team"] != team:
                if args.fault == "out-of-turn":
                    send({"cmd": "move", "move": DRAW})
                    args.fault = ""
                continue
            fault = args.fault
            if fault != "out-of-turn":
                args.fault = ""
            if fault == "garbage":
                conn.sendall(b"this is not json\n")
            elif fault == "unknown-cmd":
                send({"cmd": "hello"})
            elif fault == "disconnect":
                conn.close()
                return 0
            elif fault == "crash":
                return 3
            elif fault == "late":
                time.sleep(message["state"]["thinking_time_remaining"][team] + 0.5)
                send({"cmd": "move", "move": DRAW})
            elif fault == "concede":
                send({"cmd": "move", "move": {"type": "concede"}})
            else:
                send({"cmd": "move", "move": BLANK if args.shot == "blank" else DRAW})
        elif cmd == "game_over":
            break
    return 0


if __name__ == "__main__":
    sys.exit(main())
