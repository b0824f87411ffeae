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
for needed in libqt6sql6-sqlite fonts-arphic-uming; do
    grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
# The long description: lines of text, not CMake's list separators, and every export kind.
description=$(dpkg-deb -f "$deb" Description)
grep -q '^ ;' <<<"$description" && fail "the description's lines start with ';': $description"
for kind in WAV MP3 "Ogg Vorbis" Opus FLAC; do
    grep -qF "$kind" <<<"$description" || fail "the description does not name $kind"
done
grep -Eq "(^|, )qt6-translations-l10n( |,|$)" <<<"$(dpkg-deb -f "$deb" Recommends)" ||
    fail "Recommends lacks qt6-translations-l10n"
grep -Eq "(^|, )qt6-wayland( |,|$)" <<<"$(dpkg-deb -f "$deb" Suggests)" ||
    fail "Suggests lacks qt6-wayland"
IFS=',' read -ra entries <<<"$depends"
for entry in "${entries[@]}"; do
    name=$(awk '{print $1}' <<<"${entry%%|*}")
    dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed' ||
        fail "Depends names $name, which is not an installed Debian package"
done

# festival's voice is recommended, never required: the program speaks without it.
recommends=$(dpkg-deb -f "$deb" Recommends)
for wanted in festival festvox-us-slt-hts; do
    grep -Eq "(^|, )$wanted( |,|$)" <<<"$recommends" || fail "Recommends lacks $wanted: $recommends"
    ! grep -Eq "(^|, )$wanted( |,|$)" <<<"$depends" || fail "Depends names $wanted"
done
# The look-up's database is recommended, not required: without it the books still answer.
grep -Eq "(^|, )wordnet-base(,|$)" <<<"$recommends" || fail "Recommends lacks wordnet-base: $recommends"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/vocab-trainer/copyright |
    grep -q "WordNet 3.0 licence" || fail "the copyright file does not name WordNet's licence"

root="$tmp/root"
dpkg-deb -x "$deb" "$root"
[ -x "$root/usr/libexec/vocab-trainer/vocab-trainer-festival" ] || fail "no festival worker"
# The copyright file names the licences of the festival code the worker contains.
copyright="$root/usr/share/doc/vocab-trainer/copyright"
for licence in "License: festival" "License: BSD-3-clause" festvox-us-slt-hts; do
    grep -qF "$licence" "$copyright" || fail "the copyright file lacks $licence"
done
program="$root/usr/bin/vocab-trainer"
[ -x "$program" ] || fail "no usr/bin/vocab-trainer"
share="$root/usr/share"
# Debian's own checks at their fullest: every tag, informational and pedantic ones too, has
# either been dealt with or carries a reasoned override in the package.
# A build that is not hardened on purpose (sanitizers) is checked for everything else.
unhardened=()
if [ "${VT_HARDENED:-1}" = 0 ]; then
    echo "package test: not a hardened build; lintian's hardening tags are not checked"
    unhardened=(--suppress-tags hardening-no-bindnow,hardening-no-fortify-functions,hardening-no-relro)
fi
lintian -I -E --pedantic "${unhardened[@]}" "$deb" >"$tmp/lintian.log" 2>&1 || true
grep -v 'running with root privileges is not recommended' "$tmp/lintian.log" >"$tmp/lintian.out" || true
[ ! -s "$tmp/lintian.out" ] || { cat "$tmp/lintian.out"; fail "lintian reports the above"; }
[ -s "$share/lintian/overrides/vocab-trainer" ] || fail "no lintian overrides"
grep -B1 '^vocab-trainer:' "$share/lintian/overrides/vocab-trainer" | grep -q '^#' ||
    fail "a lintian override without its reason"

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

# The texts say what the program does today: the Chinese names, the modes and the kinds of file.
desktop="$share/applications/$desktop_id.desktop"
for key in 'Name\[zh_CN\]' 'Comment\[zh_CN\]' 'Keywords\[zh_CN\]'; do
    grep -q "^$key=." "$desktop" || fail "the desktop entry has no $key"
done
grep -q '<name xml:lang="zh-CN">' "$metainfo" || fail "the metainfo has no Chinese name"
grep -q '<summary xml:lang="zh-CN">' "$metainfo" || fail "the metainfo has no Chinese summary"
grep -qi 'four modes' "$metainfo" && fail "the metainfo still says four modes"
for text in dictation MP3 "Ogg Vorbis" Opus FLAC; do
    grep -qF "$text" "$metainfo" || fail "the metainfo does not name $text"
done
"$program" --help >"$tmp/main-help.txt"
"$program" speak --help >"$tmp/speak-help.txt"
grep -qF 'OUT.wav' "$tmp/main-help.txt" "$tmp/speak-help.txt" && fail "--help still says OUT.wav"
grep -qF 'Writes the WAV file' "$tmp/speak-help.txt" && fail "speak --help still says WAV only"
usage=$(head -1 "$tmp/speak-help.txt")
[[ $usage == *"vocab-trainer speak "* && $usage != */* ]] ||
    fail "speak --help names the program as $usage"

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
window=$(sed -n '/^THE WINDOW$/,/^COMMANDS$/p' "$tmp/manual.txt")
for text in 听写 今日复习 学习统计 MP3 "Ogg Vorbis" Opus FLAC "Shift+F10"; do
    grep -qF "$text" <<<"$window" || fail "the manual page's window section does not name $text"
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
# The icon: its drawing, and a picture at each size of the icon theme, that size.
[ -s "$share/icons/hicolor/scalable/apps/vocab-trainer.svg" ] || fail "no scalable icon in hicolor"
for size in 16 22 24 32 48 64 128 256; do
    png="$share/icons/hicolor/${size}x${size}/apps/vocab-trainer.png"
    [ -s "$png" ] || fail "no ${size}x${size} icon in hicolor"
    [ "$(identify -format '%wx%h' "$png")" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $(identify -format '%wx%h' "$png")"
done
# Legible at 16 px: its pixels are not a blur of one colour (the card, the letter, the mark).
[ "$(convert "$share/icons/hicolor/16x16/apps/vocab-trainer.png" -alpha off -colors 16 -unique-colors -format '%w' info:)" -ge 4 ] ||
    fail "the 16 px icon has fewer than four colours"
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
# Every Qt plugin the program loads, the window's and the command line's, comes with a package
# that Depends names (or one that the linked libraries' packages bring): the toolkit loads them
# at run time, so dpkg-shlibdeps cannot see them.
QT_DEBUG_PLUGINS=1 "$program" stats >/dev/null 2>"$tmp/plugins.log" || fail "stats failed"
QT_DEBUG_PLUGINS=1 QT_QPA_PLATFORM=offscreen timeout -s TERM 5 "$program" --new-instance \
    >/dev/null 2>>"$tmp/plugins.log" || true
plugins=$(grep -o '"[^"]*/plugins/[^"]*\.so" loaded library' "$tmp/plugins.log" | cut -d'"' -f2 | sort -u)
grep -q sqldrivers/libqsqlite.so <<<"$plugins" || fail "the SQLite driver was not seen loading"
for plugin in $plugins; do
    owner=$(dpkg -S "$plugin" | cut -d: -f1)
    grep -Eq "(^|, |\| )$owner( |,|$)" <<<"$depends" || fail "Depends lacks $owner, which holds $plugin"
done

"$program" formats >"$tmp/formats.txt" || fail "formats failed"
[ "$(grep -c SAFT "$tmp/formats.txt")" -eq 36 ] || fail "formats lists $(grep -c SAFT "$tmp/formats.txt") formats"
echo "The installed program speaks." | "$program" speak --format SAFT22kHz16BitMono -o "$tmp/out.wav" ||
    fail "speak failed"
[ "$(head -c 4 "$tmp/out.wav")" = RIFF ] || fail "speak wrote no WAV file"
[ "$(stat -c %s "$tmp/out.wav")" -gt 10000 ] || fail "speak wrote almost nothing"
# With festival's voice installed here, the installed worker speaks it as voice B.
if [ -d /usr/share/festival/voices/us/cmu_us_slt_arctic_hts ]; then
    "$program" voices >"$tmp/voices.txt" || fail "voices failed"
    grep -E 'festival:cmu_us_slt_arctic_hts +B$' "$tmp/voices.txt" >/dev/null ||
        { cat "$tmp/voices.txt"; fail "festival's voice is not voice B"; }
    echo "Voice B speaks." | "$program" speak --voice B --format SAFT32kHz16BitMono -o "$tmp/b.wav" ||
        fail "speak with voice B failed"
    [ "$(stat -c %s "$tmp/b.wav")" -gt 10000 ] || fail "voice B wrote almost nothing"
fi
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
