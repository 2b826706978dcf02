#!/bin/sh
# A player that never answers ISREADY and leaves a child of its own running.
echo $$ >> "$1"
sleep 1000 &
echo $! >> "$1"
sleep 1000
