#!/usr/bin/env bash
# Every include points down the module graph: app -> cli, study, speech, wordbook, text,
# progress, lookup, settings -> state; cli -> speech, wordbook, text, study, progress, lookup ->
# state; lookup -> wordbook -> text -> state. Only progress/ includes Qt SQL.
# Prints each include of a module a folder may not use, and fails when there is one.
set -u
root=$1
allowed() { # folder, then the modules it may include besides itself
    case $1 in
    state) echo "" ;;
    text | study | speech | progress) echo "state" ;;
    wordbook) echo "state text" ;;
    lookup) echo "state text wordbook" ;;
    settings) echo "" ;;
    cli) echo "state text wordbook speech study progress lookup" ;;
    app) echo "state text wordbook study speech settings cli progress lookup" ;;
    esac
}
status=0
for folder in state text wordbook lookup study speech progress settings cli app; do
    ok=" $folder $(allowed "$folder") "
    while IFS= read -r line; do
        file=${line%%:*}
        module=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$line")
        if [[ $ok != *" $module "* ]]; then
            echo "$file includes $module/, above or beside $folder/"
            status=1
        fi
    done < <(grep -rEo '^#include "[^/"]+/[^"]*"' "$root/$folder" --include='*.h' --include='*.cpp' -H)
done
# The database is one module's business.
while IFS= read -r file; do
    case $file in
    "$root"/progress/*) ;;
    *)
        echo "$file includes Qt SQL outside progress/"
        status=1
        ;;
    esac
done < <(grep -rlE '^#include <(QSql|QtSql)' "$root" --include='*.h' --include='*.cpp' \
    --exclude-dir=tests --exclude-dir=bench --exclude-dir='build*')
# The engines' tuning is private to speech/ and its tests.
while IFS= read -r file; do
    case $file in
    "$root"/speech/* | "$root"/tests/speech/*) ;;
    *)
        echo "$file includes speech/engine_tuning.h, which is private to speech/"
        status=1
        ;;
    esac
done < <(grep -rl '^#include "speech/engine_tuning.h"' "$root" --include='*.h' --include='*.cpp' \
    --exclude-dir='build*')
exit $status
