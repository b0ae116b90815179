#!/usr/bin/env bash
# Writes the packages a user installs into dist/:
#   bestitem-tool_<version>_amd64.deb          the Linux program, its menu entry and icon
#   bestitem-tool-<version>-windows-x64.zip    the Windows program and a Chinese read-me
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --package
cmake --preset release >/dev/null
cmake --build --preset release
mkdir -p dist
rm -rf build/release/cpack
(cd build/release && cpack -G DEB -B "$PWD/cpack" >/dev/null)
mv build/release/cpack/*.deb dist/
scripts/windows-zip.sh >/dev/null
ls -1 "$PWD"/dist/*.deb "$PWD"/dist/*.zip
