#!/usr/bin/env bash
# The program as a user installs it: builds the Debian package, checks its Depends, unpacks it
# into a fresh root and runs the installed program from there.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# What the tools below leave in the temporary folder (lintian does) goes with it.
export TMPDIR=$tmp/tmp
mkdir "$TMPDIR"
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

# The look-up's database is recommended, not required: without it the books still answer.
recommends=$(dpkg-deb -f "$deb" Recommends)
grep -Eq "(^|, )wordnet-base(,|$)" <<<"$recommends" || fail "Recommends lacks wordnet-base: $recommends"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/vocab-trainer/copyright |
    grep -q "WordNet 3.0 licence" || fail "the copyright file does not name WordNet's licence"

root="$tmp/root"
dpkg-deb -x "$deb" "$root"
program="$root/usr/bin/vocab-trainer"
[ -x "$program" ] || fail "no usr/bin/vocab-trainer"
share="$root/usr/share"
# Debian's own checks: nothing at all to say at the default profile (root's warning aside).
lintian "$deb" >"$tmp/lintian.log" 2>&1 || true
grep -v 'running with root privileges is not recommended' "$tmp/lintian.log" >"$tmp/lintian.out" || true
[ ! -s "$tmp/lintian.out" ] || { cat "$tmp/lintian.out"; fail "lintian reports the above"; }

# The desktop identity: the entry named after the application's id, which the program gives
# the window system, and the metainfo under its lower-case id.
desktop_id=io.github.vocabtrainer.VocabTrainer
desktop-file-validate "$share/applications/$desktop_id.desktop" || fail "desktop entry"
# grep reads all of strings' output: an early exit would end strings with SIGPIPE under pipefail.
strings -el "$program" | grep -xF "$desktop_id" >/dev/null || fail "the program does not name $desktop_id"
metainfo="$share/metainfo/io.github.vocabtrainer.vocabtrainer.metainfo.xml"
grep -qF "<launchable type=\"desktop-id\">$desktop_id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $desktop_id.desktop"
# Debian 12's validator does not know <developer> yet (it takes <developer_name>); that note
# alone is allowed.
appstreamcli validate --pedantic --no-net "$metainfo" >"$tmp/appstream.log" 2>&1 ||
    { cat "$tmp/appstream.log"; fail "metainfo"; }
grep -E '^[EWIP]:' "$tmp/appstream.log" | grep -v 'unknown-tag developer$' &&
    fail "appstreamcli --pedantic reports the above"
for shot in $(grep -o 'docs/[a-z0-9-]*\.png' "$metainfo"); do
    [ -s "$(dirname "$0")/../../$shot" ] || fail "the metainfo shows $shot, which docs/ lacks"
done

# The manual page: it formats without a warning and names every command and option that the
# program's --help texts list.
page="$share/man/man1/vocab-trainer.1.gz"
[ -s "$page" ] || fail "no manual page"
warnings=$(man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page formats with warnings: $warnings"
MANWIDTH=200 man -l "$page" 2>/dev/null | col -b >"$tmp/manual.txt"
for section in SYNOPSIS "THE WINDOW" COMMANDS OPTIONS FILES ENVIRONMENT "EXIT STATUS"; do
    grep -qx "$section" "$tmp/manual.txt" || fail "the manual page has no $section"
done
for file in vocab-trainer.conf 错词本.txt progress.sqlite; do
    grep -qF "$file" "$tmp/manual.txt" || fail "the manual page does not name $file"
done
"$program" --help >"$tmp/help.txt"
commands=$(sed -n '/^Commands:/,/^$/p' "$tmp/help.txt" | awk '/^  [a-z]/ { print $1 }')
[ -n "$commands" ] || fail "no commands in --help"
for command in $commands; do
    grep -qF "vocab-trainer $command" "$tmp/manual.txt" || fail "the manual page lacks $command"
    "$program" "$command" --help 2>/dev/null | grep -oE -- '--[a-z-]+' >>"$tmp/options.txt" || true
done
grep -oE -- '--[a-z-]+' "$tmp/help.txt" >>"$tmp/options.txt"
for option in $(sort -u "$tmp/options.txt"); do
    grep -qF -- "$option" "$tmp/manual.txt" || fail "the manual page lacks $option"
done

# The bash completion, where bash-completion looks for it.
[ -s "$share/bash-completion/completions/vocab-trainer" ] || fail "no bash completion"
[ -s "$share/icons/hicolor/256x256/apps/vocab-trainer.png" ] || fail "no icon in hicolor"
ls "$share"/vocab-trainer/wordlib/*.txt >/dev/null 2>&1 || fail "no sample books"
if ls "$build"/app/translations/*.qm >/dev/null 2>&1; then
    for qm in "$build"/app/translations/*.qm; do
        [ -s "$share/vocab-trainer/translations/$(basename "$qm")" ] ||
            fail "translation $(basename "$qm") not installed"
    done
fi

# Run from the fresh root, with no sound server to reach and fresh settings and data folders.
export XDG_RUNTIME_DIR="$tmp" PULSE_SERVER="unix:$tmp/no-server"
export XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data"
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
