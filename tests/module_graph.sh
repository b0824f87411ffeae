#!/usr/bin/env bash
# Every include points down the module graph: app -> cli, study, speech, wordbook, settings ->
# state; cli -> speech, wordbook -> state.
# Prints each include of a module a folder may not use, and fails when there is one.
set -u
root=$1
allowed() { # folder, then the modules it may include besides itself
    case $1 in
    state) echo "" ;;
    wordbook | study | speech) echo "state" ;;
    settings) echo "" ;;
    cli) echo "state wordbook speech" ;;
    app) echo "state wordbook study speech settings cli" ;;
    esac
}
status=0
for folder in state wordbook study speech settings cli app; do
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
