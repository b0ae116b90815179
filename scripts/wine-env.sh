# Sourced by the test scripts: a fresh 64-bit Wine prefix for the Windows build,
# Chinese, without prompts, and a wineserver that stays up so that each test
# program starts in a fraction of a second.
#   wine_env_start FOLDER    makes the prefix in FOLDER and exports WINEPREFIX & co.
#   wine_env_stop            ends the wineserver
wine_env_start() {
    export WINEPREFIX=$1
    export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=zh_CN.UTF-8
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
    /usr/lib/wine/wineserver -w
    /usr/lib/wine/wineserver -p
    /usr/lib/wine/wine64 cmd /c ver >/dev/null 2>&1
}

wine_env_stop() {
    /usr/lib/wine/wineserver -k 2>/dev/null || true
}
