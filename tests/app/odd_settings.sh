#!/usr/bin/env bash
# The real program with a settings path that is a FIFO or a folder: it starts (a FIFO is not
# opened), ends on SIGTERM although its settings cannot be saved (no box holds it) and leaves
# the path as it was. A path that turns into a folder while it runs is told of in one line on
# stderr as it ends.
set -u
exe=$1
home=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
    rm -rf "$home"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_CONFIG_HOME/vocab-trainer" && mkdir -m 700 "$XDG_RUNTIME_DIR"
conf=$XDG_CONFIG_HOME/vocab-trainer/vocab-trainer.conf

for kind in fifo folder later; do
    rm -rf "$conf"
    case $kind in
    fifo) mkfifo "$conf" ;;
    folder) mkdir "$conf" ;;
    esac
    QT_QPA_PLATFORM=offscreen "$exe" 2>"$home/err" &
    pid=$!
    sleep 3
    kill -0 "$pid" 2>/dev/null || { echo "$kind: the program ended early"; cat "$home/err"; exit 1; }
    [ $kind = later ] && rm -rf "$conf" && mkdir "$conf"
    kill -TERM "$pid"
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
        echo "$kind: the program did not end on SIGTERM"
        exit 1
    fi
    wait "$pid"
    status=$?
    pid=
    [ "$status" -eq 0 ] || { echo "$kind: status $status"; cat "$home/err"; exit 1; }
    if [ $kind = fifo ]; then [ -p "$conf" ]; else [ -d "$conf" ]; fi ||
        { echo "$kind: the settings path was replaced"; exit 1; }
done
grep -q '^vocab-trainer: .*vocab-trainer.conf' "$home/err" || { echo "no line on stderr:"; cat "$home/err"; exit 1; }
[ -f "$conf.unsaved" ] || { echo "nothing kept for the next start"; exit 1; }
echo "odd settings paths handled"
