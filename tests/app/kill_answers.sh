#!/usr/bin/env bash
# The real program under a private X server, answering with the keys 1-4 and killed with
# SIGKILL at a random answer, five times over on one progress file: the log holds every answer
# judged before the kill, and the file passes its integrity check.
# Usage: kill_answers.sh PROGRAM (run inside scripts/with-desktop.sh)
set -u
exe=$1
for tool in xdotool sqlite3; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
home=$(mktemp -d)
app=
cleanup() {
    [ -n "$app" ] && kill -9 "$app" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$home"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data
mkdir -p "$XDG_CONFIG_HOME/vocab-trainer"
# No sound server: the words are spoken to the null stream.
printf 'autospawn = no\n' >"$home/client.conf"
export PULSE_CLIENTCONFIG=$home/client.conf PULSE_SERVER=unix:$home/no-server
# The program's clock starts at a fixed instant; the test never reads the real time of day.
export VOCAB_TRAINER_NOW=2026-03-02T09:00:00Z TZ=UTC
db=$XDG_DATA_HOME/vocab-trainer/progress.sqlite
fail() { echo "FAIL: $*"; [ -f "$home/app.log" ] && cat "$home/app.log"; exit 1; }
count() { sqlite3 "$db" 'SELECT count(*) FROM answers' 2>/dev/null || echo 0; }

judged=0 # answers the log was seen to hold, all runs together
for run in 1 2 3 4 5; do
    # The quiz view again, in a random mode of the four choice modes.
    printf '[quiz]\nview=true\nmode=%d\n' $((RANDOM % 4 + 1)) >"$XDG_CONFIG_HOME/vocab-trainer/vocab-trainer.conf"
    "$exe" >"$home/app.log" 2>&1 &
    app=$!
    window=
    # A sanitized build on a busy machine takes seconds to show its window.
    for _ in $(seq 600); do
        window=$(xdotool search --pid "$app" --class vocab-trainer 2>/dev/null | tail -n 1)
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || fail "run $run: no window"
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    kill_at=$((RANDOM % 30 + 1))
    for answer in $(seq 30); do
        key=$((RANDOM % 4 + 1))
        if [ "$answer" -eq "$kill_at" ]; then
            # The key, and the kill while it is being judged or just after.
            xdotool key --window "$window" "$key"
            sleep "0.0$((RANDOM % 10))"
            kill -9 "$app"
            wait "$app" 2>/dev/null
            app=
            break
        fi
        # Before the first question a key finds no question, and in the pause after an answer
        # it is judged again, which the log does not take (only the first answer to a
        # question is logged): it is pressed again, after the pause, until the log holds one
        # answer more.
        seen=$judged
        for _ in $(seq 100); do
            xdotool key --window "$window" "$key"
            for _ in $(seq 30); do
                seen=$(count)
                [ "$seen" -gt "$judged" ] && break 2
                sleep 0.05
            done
        done
        [ "$seen" -gt "$judged" ] || fail "run $run: answer $answer was never judged"
        judged=$seen
        # The pause after the answer (at most a second): the next key meets the next question.
        sleep 1.05
    done
    if [ -n "$app" ]; then
        kill -9 "$app"
        wait "$app" 2>/dev/null
        app=
    fi
    after=$(count)
    # Every answer seen judged is there; the key pressed at the kill may have been judged too.
    [ "$after" -ge "$judged" ] && [ "$after" -le $((judged + 1)) ] ||
        fail "run $run: killed at answer $kill_at, $judged answers judged, the log holds $after"
    check=$(sqlite3 "$db" 'PRAGMA integrity_check')
    [ "$check" = ok ] || fail "run $run: integrity_check says $check"
    logged=$(sqlite3 "$db" 'SELECT count(*) FROM answer_log')
    [ "$logged" -eq "$after" ] || fail "run $run: $after answers, $logged of them with their card"
    echo "run $run: killed at answer $kill_at; $after answers logged"
    judged=$after
done
ls "$XDG_DATA_HOME/vocab-trainer" | grep -q damaged && fail "a file was moved aside as damaged"
echo "ok: $judged answers over five killed runs"
