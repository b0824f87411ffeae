#!/usr/bin/env bash
# Every message of the sources has its Chinese: lupdate over the sources, into a copy of the
# translation, finds nothing new and leaves no entry unfinished.
# Usage: translations_complete.sh <lupdate> <source dir> <.ts file>
set -eu
lupdate=$1 src=$2 ts=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$ts" "$dir/check_zh_CN.ts"
chmod u+w "$dir/check_zh_CN.ts"
"$lupdate" -I "$src" "$src/app" "$src/settings" "$src/speech" "$src/text" "$src/wordbook" "$src/progress" "$src/lookup" "$src/state" "$src/cli" -extensions cpp,h \
    -no-obsolete -locations none -ts "$dir/check_zh_CN.ts" >"$dir/lupdate.log" 2>&1 ||
    { cat "$dir/lupdate.log"; exit 1; }
if grep -q 'type="unfinished"\|<translation></translation>' "$dir/check_zh_CN.ts"; then
    echo "Messages without their Chinese; run the update_translations target and translate them:"
    grep -B1 'type="unfinished"\|<translation></translation>' "$dir/check_zh_CN.ts" | grep '<source>'
    exit 1
fi
