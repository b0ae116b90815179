#!/usr/bin/env bash
# Builds the Windows program and writes the release zip into dist/: the exe, the
# command line's exe beside it and a short Chinese read-me, nothing else (both
# exes are linked statically).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --windows
cmake --preset windows >/dev/null
cmake --build --preset windows --target bestitem-tool bestitem-cli
version=$(sed -n 's/^project(bestitem_tool VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[[ -n "$version" ]] || { echo "no version in CMakeLists.txt" >&2; exit 1; }

staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
cp build/windows/win32/bestitem-tool.exe build/windows/cli/bestitem-cli.exe "$staging/"
# UTF-8 with a byte-order mark and CR LF, as Notepad on every Windows reads it.
{
    printf '\xef\xbb\xbf'
    sed "s/@VERSION@/$version/; s/\$/\r/" packaging/windows-readme.txt
} >"$staging/使用说明.txt"
mkdir -p dist
zip_path="$PWD/dist/bestitem-tool-$version-windows-x64.zip"
rm -f "$zip_path"
# Python's zipfile marks the Chinese file name as UTF-8, so Windows shows it right.
(cd "$staging" && python3 -c '
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as archive:
    for name in sys.argv[2:]:
        archive.write(name)
' "$zip_path" bestitem-tool.exe bestitem-cli.exe 使用说明.txt)
echo "$zip_path"
