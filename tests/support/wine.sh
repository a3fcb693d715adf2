#!/usr/bin/env bash
# Runs a Windows program under wine in a prefix of its own, made in a
# temporary folder and removed afterwards, and leaves no wine process
# behind. The program's exit code is this script's.
#   wine.sh PROGRAM.exe [ARGS...]
# Sourced instead, it only defines wine_prefix_start / wine_prefix_end for a
# test that drives a program itself.
set -euo pipefail

wine_prefix_start() {
    WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/orvento-wine.XXXXXX")"
    # Quiet, and no offers to install Mono or Gecko into the prefix.
    export WINEPREFIX WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml="
    wineboot --init >/dev/null 2>&1
    # The fonts the layouts name, installed as on a Windows machine: wine's
    # own Tahoma and MS Sans Serif (fonts-wine, which this wine does not
    # load by itself), and for Courier New its metric twin Liberation Mono,
    # as fontconfig maps it on Linux.
    ln -s /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Courier New' /d 'Liberation Mono' /f >/dev/null 2>&1
    wineserver --wait
}

# The wine processes (the server, the loaders and the programs they run)
# of this prefix still running.
wine_prefix_processes() {
    local dir
    for dir in /proc/[0-9]*; do
        case "$(readlink "$dir/exe" 2>/dev/null)" in
        */wine/*) ;;
        *) continue ;;
        esac
        if grep -qzxF "WINEPREFIX=$WINEPREFIX" "$dir/environ" 2>/dev/null; then
            echo "${dir#/proc/}"
        fi
    done
}

# Ends every process of the prefix and removes it; fails when a process
# outlives the kill.
wine_prefix_end() {
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
        wineserver --kill >/dev/null 2>&1 || true
        wineserver --wait >/dev/null 2>&1 || true
        local left=""
        for _ in $(seq 1 50); do
            left="$(wine_prefix_processes)"
            [ -z "$left" ] && break
            sleep 0.1
        done
        rm -rf "$WINEPREFIX"
        if [ -n "$left" ]; then
            echo "wine processes left behind: $(echo $left)" >&2
            return 1
        fi
    fi
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    trap wine_prefix_end EXIT
    wine_prefix_start
    set +e
    wine "$@"
    code=$?
    set -e
    exit "$code"
fi
