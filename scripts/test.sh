#!/usr/bin/env bash
# Builds everything and runs every test: the Linux unit and end-to-end tests, the
# core tests under address and undefined-behaviour sanitizers with short fuzz
# runs, the Windows build's tests under Wine, and the packages installed and
# started as a user would (this stage installs into the machine and removes
# again: CI's machine is thrown away). Prints how long each stage took.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test

stage_start=$SECONDS
stage() {
    echo "=== $1 took $((SECONDS - stage_start)) s"
    stage_start=$SECONDS
}

cmake --preset release >/dev/null
cmake --build --preset release
ctest --preset release -j2
stage "Linux build and tests"

if echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
    clang++ -x c++ -fsanitize=fuzzer,address,undefined -o /tmp/bestitem-fuzz-probe - 2>/dev/null; then
    rm -f /tmp/bestitem-fuzz-probe
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz
    ctest --preset fuzz
else
    echo "SKIPPED: sanitizer tests and the fuzz run (clang's libFuzzer runtime is missing)"
fi
stage "sanitizer tests and fuzzing"

cmake --preset windows >/dev/null
cmake --build --preset windows
source scripts/display.sh
source scripts/wine-env.sh
# The window tests make real windows, at up to twice the size: a big screen.
display_size=2560x1600 display_start --window-manager
wine_env_start "$PWD/build/windows/wineprefix"
trap 'wine_env_stop; display_stop' EXIT
ctest --preset windows
wine_env_stop
display_stop
trap - EXIT
stage "Windows build and tests under Wine"

tests/package_test.sh
stage "packages"
