#!/usr/bin/env bash
# The command line's export against the espeak-ng command line, side by side in one run, each
# pinned with taskset to the same cores:
#  - one process (--jobs 1, SAFT22kHz16BitMono, espeak-ng's own format) against `espeak-ng -w`
#    on one core, at 34 KB, 340 KB and 1 MB of GNU GPL 3: CPU and wall time (goal <= 1.05x CPU,
#    <= 1.0x wall);
#  - the GPL ten times over (340 KB) on 2, 4 and 8 cores, at 22.05 kHz mono and at 44.1 kHz
#    stereo, against espeak-ng alone on one core: the speed-up (goal >= 0.85 x cores at
#    22.05 kHz, >= 0.75 x cores at 44.1 kHz up to the disk's write rate, reported with dd) and
#    the peak memory of the whole export, parent and workers (goal <= 15 MB + 4 MB a worker).
# Usage: compare.sh BUILD_DIR   (CORES="2 4 8" and SIZES="34k x10 x30" pick others)
set -euo pipefail
build=${1:-build}
program="$build/app/vocab-trainer"
gpl=/usr/share/common-licenses/GPL-3
[ -r "$gpl" ] || { echo "cli export: $gpl not found, skipped"; exit 0; }
[ -x "$program" ] || { echo "cli export: $program not built, skipped"; exit 0; }
command -v espeak-ng >/dev/null || { echo "cli export: no espeak-ng, skipped"; exit 0; }
command -v taskset >/dev/null || { echo "cli export: no taskset, skipped"; exit 0; }
# espeak-ng's own default voice, so that both sides run the same engine.
voice=${VOICE:-English (Great Britain), male}
# Beside the build, on its disk: the export writes hundreds of megabytes.
tmp=$(mktemp -d "$build/bench-cli.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data"
. "$(dirname "$0")/../lib.sh"
text() { # copies -> path of the text
    local f="$tmp/gpl-$1.txt"
    [ -f "$f" ] || for _ in $(seq "$1"); do cat "$gpl"; done >"$f"
    echo "$f"
}
cpus=$(nproc)
first_cores() { seq -s, 0 $(($1 - 1)); }

# Runs "$@" and prints "wall user+sys peak_mb": the memory of the process and all its
# descendants, sampled every 50 ms, as their proportional set sizes summed (a page that several
# of them share counts once, split among them; their RSS summed would count the libraries and
# the pages a forked piece shares with its worker again for each).
measure() {
    local t0 t1 peak=0 pid
    t0=$(date +%s.%N)
    /usr/bin/time -f '%U %S' -o "$tmp/time" "$@" >/dev/null 2>"$tmp/err" &
    pid=$!
    while kill -0 "$pid" 2>/dev/null; do
        local sum=0 p kb
        # -T: processes only; a thread's smaps_rollup is its process's, counted again.
        for p in $(pstree -p -T "$pid" 2>/dev/null | grep -o '([0-9]*)' | tr -d '()'); do
            kb=$(awk '/^Pss:/ { print $2 }' "/proc/$p/smaps_rollup" 2>/dev/null)
            sum=$((sum + ${kb:-0}))
        done
        [ "$sum" -gt "$peak" ] && peak=$sum
        sleep 0.05
    done
    wait "$pid" || { echo "cli export: failed: $*" >&2; cat "$tmp/err" >&2; }
    t1=$(date +%s.%N)
    stat -c %s "$tmp"/*.wav 2>/dev/null | sort -n | tail -1 >"$tmp/size"
    rm -f "$tmp"/*.wav
    echo "$(calc "$t1 - $t0") $(awk '{ print $1 + $2 }' "$tmp/time") $(calc "$peak / 1024")"
}
field() { echo "$1" | cut -d' ' -f"$2"; }

echo "cli export, $cpus cores here; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "One process, SAFT22kHz16BitMono, on core 0, against espeak-ng -w"
printf '%-10s %9s %9s %9s %9s %8s %8s\n' text "espeak s" "cpu s" "ours s" "cpu s" "wall x" "cpu x"
for size in ${SIZES:-34k x10 x30}; do
    case $size in
    34k) f="$tmp/gpl-34k.txt"; head -c 34000 "$gpl" >"$f" ;;
    x*) f=$(text "${size#x}") ;;
    esac
    e=$(measure taskset -c 0 espeak-ng -w "$tmp/e.wav" -f "$f")
    o=$(measure taskset -c 0 "$program" speak --voice "$voice" --jobs 1 --format 22 -o "$tmp/o.wav" "$f")
    printf '%-10s %9.2f %9.2f %9.2f %9.2f %8.2f %8.2f\n' "$(($(wc -c <"$f") / 1000)) KB" \
        "$(field "$e" 1)" "$(field "$e" 2)" "$(field "$o" 1)" "$(field "$o" 2)" \
        "$(calc "$(field "$o" 1) / $(field "$e" 1)")" "$(calc "$(field "$o" 2) / $(field "$e" 2)")"
done
echo "goal: wall <= 1.0x, cpu <= 1.05x"

f=$(text 10)
echo
echo "GPL-3 x10 ($(($(wc -c <"$f") / 1000)) KB), against espeak-ng alone on core 0"
alone=$(field "$(measure taskset -c 0 espeak-ng -w "$tmp/e.wav" -f "$f")" 1)
printf 'espeak-ng -w alone: %.2f s\n' "$alone"
printf '%-6s %-22s %9s %9s %10s %12s %10s\n' cores format "wall s" speed-up goal "peak MB" "MB goal"
big=0 # bytes of the largest export
for cores in ${CORES:-2 4 8}; do
    [ "$cores" -le "$cpus" ] || continue
    for format in 22 35; do
        r=$(measure taskset -c "$(first_cores "$cores")" "$program" speak --voice "$voice" \
            --jobs "$cores" --format "$format" -o "$tmp/p.wav" "$f")
        size=$(cat "$tmp/size")
        [ "${size:-0}" -gt "$big" ] && big=$size
        goal=$(calc "($format == 22 ? 0.85 : 0.75) * $cores")
        printf '%-6s %-22s %9.2f %8.2fx %9.2fx %12.1f %10d\n' "$cores" \
            "$([ "$format" = 22 ] && echo "22.05 kHz 16-bit mono" || echo "44.1 kHz 16-bit stereo")" \
            "$(field "$r" 1)" "$(calc "$alone / $(field "$r" 1)")" "$goal" "$(field "$r" 3)" \
            "$((15 + 4 * cores))"
    done
done
# The disk's own rate bounds the 44.1 kHz export: 176 KB a second of audio. A short write
# lands in pages the system just freed; one as large as the largest export needs new ones.
# The export does not wait for the disk (no fdatasync), so it may beat either rate.
dd if=/dev/zero of="$tmp/dd.bin" bs=1M count=512 conv=fdatasync 2>&1 | tail -1 | sed 's/^/disk write rate (dd, 512 MB, fdatasync): /'
rm -f "$tmp/dd.bin"
if [ "$big" -gt 0 ]; then
    mb=$((big >> 20))
    t=$(seconds dd if=/dev/zero of="$tmp/dd.bin" bs=1M count="$mb" conv=fdatasync)
    rm -f "$tmp/dd.bin"
    printf 'disk write rate (dd, %d MB as the largest export, fdatasync): %.0f MB/s (%.2f s)\n' \
        "$mb" "$(calc "$mb / $t")" "$t"
fi
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
