#!/usr/bin/env bash
# Installs the Debian packages the build needs, skipping those already present.
#   scripts/install-deps.sh          what building and running the program needs
#   scripts/install-deps.sh --windows   the Windows cross build and the zip tools
#   scripts/install-deps.sh --package   also what the Debian package is made with
#   scripts/install-deps.sh --test   everything the tests need: Xvfb and xdotool, clang's
#                                    fuzzer, the Windows cross build with Wine, packaging
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-qpa-plugins libxcb1-dev libxkbcommon-dev
          libgtest-dev libbenchmark-dev fonts-wqy-microhei qt6-translations-l10n)
windows=(g++-mingw-w64-x86-64-posix googletest python3)
package=(dpkg-dev file)
case "${1:-}" in
    --windows) packages+=("${windows[@]}") ;;
    --package) packages+=("${windows[@]}" "${package[@]}") ;;
    --test)
        packages+=("${windows[@]}" "${package[@]}" xvfb xdotool x11-utils openbox xclip
                   imagemagick clang libclang-rt-dev wine wine64 locales unzip desktop-file-utils
                   man-db)
        ;;
esac

sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -q
    "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Wine shows Chinese and takes Chinese file names only under a Chinese locale.
if [[ "${1:-}" == "--test" ]] && ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
    echo "Generating the zh_CN.UTF-8 locale"
    "${sudo_cmd[@]}" localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi
