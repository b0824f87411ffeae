#!/usr/bin/env bash
# Every include points down the module graph: app -> cli, study, speech, wordbook, text,
# settings -> state; cli -> speech, wordbook, text -> state; wordbook -> text -> state.
# Prints each include of a module a folder may not use, and fails when there is one.
set -u
root=$1
allowed() { # folder, then the modules it may include besides itself
    case $1 in
    state) echo "" ;;
    text | study | speech) echo "state" ;;
    wordbook) echo "state text" ;;
    settings) echo "" ;;
    cli) echo "state text wordbook speech" ;;
    app) echo "state text wordbook study speech settings cli" ;;
    esac
}
status=0
for folder in state text wordbook study speech settings cli app; do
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
exit $status
