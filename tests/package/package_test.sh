#!/usr/bin/env bash
# The program as a user installs it: builds the Debian package, checks its Depends, unpacks it
# into a fresh root and runs the installed program from there.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

# Its own output folder, so that a `make package` beside it does not collide.
cpack --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 ||
    { cat "$tmp/cpack.log"; fail "cpack failed"; }
deb=$(ls "$tmp"/out/*.deb)
[ "$(dpkg-deb -f "$deb" Package)" = vocab-trainer ] || fail "wrong package name"

# Depends: Debian package names, each installed here, covering the libraries the program
# links and the voice data it reads.
depends=$(dpkg-deb -f "$deb" Depends)
[ -n "$depends" ] || fail "no Depends"
for needed in libqt6core6 libqt6widgets6 libpulse0 libespeak-ng1 libflite1 libsndfile1 \
    libsoxr0 espeak-ng-data; do
    grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
IFS=',' read -ra entries <<<"$depends"
for entry in "${entries[@]}"; do
    name=$(awk '{print $1}' <<<"${entry%%|*}")
    dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed' ||
        fail "Depends names $name, which is not an installed Debian package"
done

root="$tmp/root"
dpkg-deb -x "$deb" "$root"
program="$root/usr/bin/vocab-trainer"
[ -x "$program" ] || fail "no usr/bin/vocab-trainer"
share="$root/usr/share"
desktop-file-validate "$share/applications/vocab-trainer.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$share/metainfo/io.github.vocabtrainer.VocabTrainer.metainfo.xml" \
    >"$tmp/appstream.log" 2>&1 || { cat "$tmp/appstream.log"; fail "metainfo"; }
[ -s "$share/icons/hicolor/256x256/apps/vocab-trainer.png" ] || fail "no icon in hicolor"
ls "$share"/vocab-trainer/wordlib/*.txt >/dev/null 2>&1 || fail "no sample books"
if ls "$build"/app/translations/*.qm >/dev/null 2>&1; then
    for qm in "$build"/app/translations/*.qm; do
        [ -s "$share/vocab-trainer/translations/$(basename "$qm")" ] ||
            fail "translation $(basename "$qm") not installed"
    done
fi

# Run from the fresh root, with no sound server to reach.
export XDG_RUNTIME_DIR="$tmp" PULSE_SERVER="unix:$tmp/no-server"
unset DISPLAY WAYLAND_DISPLAY
"$program" formats >"$tmp/formats.txt" || fail "formats failed"
[ "$(grep -c SAFT "$tmp/formats.txt")" -eq 36 ] || fail "formats lists $(grep -c SAFT "$tmp/formats.txt") formats"
echo "The installed program speaks." | "$program" speak --format SAFT22kHz16BitMono -o "$tmp/out.wav" ||
    fail "speak failed"
[ "$(head -c 4 "$tmp/out.wav")" = RIFF ] || fail "speak wrote no WAV file"
[ "$(stat -c %s "$tmp/out.wav")" -gt 10000 ] || fail "speak wrote almost nothing"
# The installed program's external books are the installed sample books.
"$program" books >"$tmp/books.txt" || fail "books failed"
grep -qF "External books in $share/vocab-trainer/wordlib:" "$tmp/books.txt" ||
    { cat "$tmp/books.txt"; fail "the installed program does not find its sample books"; }
first=$(ls "$share"/vocab-trainer/wordlib/*.txt | head -1)
grep -qF "  $(basename "$first")" "$tmp/books.txt" || fail "sample book $(basename "$first") not listed"
status=0
"$program" check-book "$first" >/dev/null || status=$?
[ "$status" -le 1 ] || fail "check-book cannot read the installed $(basename "$first")"
echo "package test: $(basename "$deb") installs and runs"
