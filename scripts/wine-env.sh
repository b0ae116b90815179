# Sourced by the test scripts: a fresh 64-bit Wine prefix for the Windows build,
# Chinese, without prompts, and a wineserver that stays up so that each test
# program starts in a fraction of a second.
#   wine_env_start FOLDER    makes the prefix in FOLDER and exports WINEPREFIX & co.
#   wine_env_stop            ends the wineserver
wine_env_start() {
    export WINEPREFIX=$1
    export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=zh_CN.UTF-8
    local attempt boot_log="$WINEPREFIX.boot.log"
    # A prefix's first start now and then fails on a busy host; a second one
    # from scratch does not, and the failure is told rather than silent.
    for attempt in 1 2; do
        rm -rf "$WINEPREFIX"
        mkdir -p "$WINEPREFIX"
        if /usr/lib/wine/wine64 wineboot --init >"$boot_log" 2>&1 &&
            /usr/lib/wine/wineserver -w && /usr/lib/wine/wineserver -p &&
            /usr/lib/wine/wine64 cmd /c ver >>"$boot_log" 2>&1; then
            return 0
        fi
        echo "Wine prefix $WINEPREFIX not made (attempt $attempt); its log:" >&2
        tail -n 5 "$boot_log" >&2
        /usr/lib/wine/wineserver -k 2>/dev/null || true
    done
    return 1
}

wine_env_stop() {
    /usr/lib/wine/wineserver -k 2>/dev/null || true
}
