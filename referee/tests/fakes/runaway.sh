#!/bin/sh
# A player that starts a child in a session of its own, out of reach of its
# process group, waits until the child has noted its pid, then plays as the
# fake player in MODE.
#   runaway.sh PIDFILE FAKE_PLAYER MODE
setsid sh -c 'echo $$ >> "$1"; : > "$1.started"; exec sleep 1000' runaway "$1" &
while [ ! -e "$1.started" ]; do sleep 0.01; done
rm -f "$1.started"
exec "$2" "$3" "$1"
