#!/usr/bin/env bash
# Starts the real program offscreen, lets it run three seconds, then asks it to end.
set -u
exe=$1
# A home of its own: the run remembers its settings there, not in the user's.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# Its runtime folder too, where the sound library would otherwise leave one in /tmp.
export XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
QT_QPA_PLATFORM=offscreen "$exe" &
pid=$!
sleep 3
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    echo "the program ended early with status $?"
    exit 1
fi
kill -TERM "$pid"
for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "the program did not end on SIGTERM"
    kill -KILL "$pid"
    exit 1
fi
wait "$pid"
status=$?
[ "$status" -eq 0 ] || { echo "the program ended with status $status"; exit 1; }
settings=$XDG_CONFIG_HOME/vocab-trainer/vocab-trainer.conf
grep -q '^builtin=ZK_2' "$settings" 2>/dev/null || { echo "the settings were not saved at exit"; exit 1; }
