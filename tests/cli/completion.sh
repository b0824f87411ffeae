#!/usr/bin/env bash
# The bash completion, sourced into bash as the shell does, asked for a few prefixes with the
# built program standing in for the installed one.
# Usage: completion.sh COMPLETION_FILE PROGRAM
set -uo pipefail
completion=$1 program=$(readlink -f "$2")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" XDG_RUNTIME_DIR="$tmp/run"
mkdir -m 700 "$tmp/run"
failures=0

# shellcheck source=/dev/null
source "$completion"
complete -p vocab-trainer | grep -q -- '-F _vocab_trainer' || { echo "not registered"; exit 1; }

# Completes LINE (the cursor at its end) and prints the offers sorted, one a line.
offers() {
    COMP_LINE=$1
    COMP_POINT=${#COMP_LINE}
    # Split as bash does, at blanks and at the colon.
    local split=${COMP_LINE//:/ : }
    read -ra COMP_WORDS <<<"$split"
    [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
    COMP_WORDS[0]=$program
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _vocab_trainer
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

expect() { # LINE WANTED (offers, blank-separated, sorted)
    local got wanted
    got=$(offers "$1" | tr '\n' ' ' | sed 's/ $//')
    wanted=$2
    if [[ $got != "$wanted" ]]; then
        echo "completing \"$1\": got \"$got\", wanted \"$wanted\""
        failures=$((failures + 1))
    fi
}

expect_some() { # LINE WORD: WORD is among the offers
    if ! offers "$1" | grep -qxF -- "$2"; then
        echo "completing \"$1\": \"$2\" not offered (got: $(offers "$1" | tr '\n' ' '))"
        failures=$((failures + 1))
    fi
}

# Commands and the program's own options.
expect "vocab-trainer s" "speak stats"
expect "vocab-trainer sp" "speak"
expect "vocab-trainer b" "books"
expect "vocab-trainer c" "check-book"
expect "vocab-trainer d" "define"
expect "vocab-trainer --v" "--version"
expect "vocab-trainer --re" "--reset-settings"
# Options of speak, and nothing for a command without options.
expect "vocab-trainer speak --vo" "--voice --volume"
expect "vocab-trainer speak --p" "--play"
expect "vocab-trainer speak --no" "--no-mandarin"
expect_some "vocab-trainer speak -" "-o"
expect_some "vocab-trainer stats --" "--json"
expect_some "vocab-trainer define --" "--json"
expect "vocab-trainer formats --j" "--json"
expect_some "vocab-trainer check-book -" "-q"
expect "vocab-trainer voices " ""
# Voice ids from the voices list, the default letters, and an id past its colon.
expect "vocab-trainer speak --voice " "$( (printf 'A\nB\n'; "$program" voices |
    awk '{ for (i = NF; i > 1; i--) if ($i ~ /:/) { print $i; break } }') | sort | tr '\n' ' ' | sed 's/ $//')"
expect_some "vocab-trainer speak --voice fli" "flite:rms"
expect "vocab-trainer speak --voice flite:s" "slt"
expect_some "vocab-trainer speak --voice espeak-ng:gmw/en-U" "gmw/en-US"
# Format names.
expect "vocab-trainer speak --format SAFT48kHz16BitS" "SAFT48kHz16BitStereo"
expect_some "vocab-trainer speak --format SAFT8" "SAFT8kHz8BitMono"
# The compressed kinds, and nothing else that is not a format name.
for kind in mp3 ogg opus flac; do
    expect_some "vocab-trainer speak --format " "$kind"
done
expect "vocab-trainer speak --format o" "ogg opus"
expect "vocab-trainer speak --format f" "flac"
[ "$(offers "vocab-trainer speak --format " | wc -l)" -eq 40 ] ||
    { echo "--format offers $(offers "vocab-trainer speak --format " | wc -l), not 36 + 4"; failures=$((failures + 1)); }
[ "$(offers "vocab-trainer speak --format SAFT" | wc -l)" -eq 36 ] ||
    { echo "--format SAFT offers $(offers "vocab-trainer speak --format SAFT" | wc -l), not 36"; failures=$((failures + 1)); }
# File names after -o, for the text and for check-book.
mkdir "$tmp/books" && touch "$tmp/books/mine.txt" "$tmp/books/other.wav"
cd "$tmp/books"
expect "vocab-trainer speak -o ot" "other.wav"
expect "vocab-trainer speak --voice B mi" "mine.txt"
expect "vocab-trainer check-book m" "mine.txt"

[ "$failures" -eq 0 ] || exit 1
echo "completion: all offers as expected"
