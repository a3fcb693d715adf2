#!/usr/bin/env bash
# Runs a Windows program under wine in a prefix of its own, made in a
# temporary folder and removed afterwards, and leaves no wine process
# behind. The program's exit code is this script's.
#   wine.sh PROGRAM.exe [ARGS...]
# Sourced instead, it only defines wine_prefix_start / wine_prefix_end for a
# test that drives a program itself.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/poll.sh"

# Runs one step of a prefix's set-up with its output kept in the log; on
# failure says which step failed, with the log, and fails.
wine_prefix_step() {
    local code=0
    "$@" >>"$WINEPREFIX.log" 2>&1 || code=$?
    if [ "$code" != 0 ]; then
        echo "wine prefix set-up: '$*' failed with exit code $code; its output:" >&2
        sed 's/^/  /' "$WINEPREFIX.log" >&2
    fi
    return "$code"
}

wine_prefix_make() {
    WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/orvento-wine.XXXXXX")"
    # Quiet, and no offers to install Mono or Gecko into the prefix.
    export WINEPREFIX WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml="
    wine_prefix_step wineboot --init &&
        # The fonts the layouts name, installed as on a Windows machine:
        # wine's own Tahoma and MS Sans Serif (fonts-wine, which this wine
        # does not load by itself), and for Courier New its metric twin
        # Liberation Mono, as fontconfig maps it on Linux.
        wine_prefix_step ln -s /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" &&
        wine_prefix_step wine reg add 'HKCU\Software\Wine\Fonts\Replacements' \
            /v 'Courier New' /d 'Liberation Mono' /f &&
        wine_prefix_step wineserver --wait
}

# A fresh prefix, ready for the program. A set-up that fails is reported
# and made again in a new prefix, up to three times: only the set-up is
# repeated, never what runs in the prefix afterwards, which is the test.
wine_prefix_start() {
    local try
    for try in 1 2 3; do
        if wine_prefix_make; then
            rm -f "$WINEPREFIX.log"
            return 0
        fi
        wine_prefix_end || true
        [ "$try" = 3 ] || echo "wine prefix set-up: trying again in a new prefix" >&2
    done
    echo "wine prefix set-up failed three times" >&2
    return 1
}

# Ends every process of the prefix (the server, the loaders and the
# programs they run: each carries WINEPREFIX in its environment) and removes
# it; fails when a process outlives the kill.
wine_prefix_end() {
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
        wineserver --kill >/dev/null 2>&1 || true
        wineserver --wait >/dev/null 2>&1 || true
        local mark="WINEPREFIX=$WINEPREFIX" left=""
        poll 5 none_marked "$mark" || left="$(list_marked "$mark")"
        rm -rf "$WINEPREFIX" "$WINEPREFIX.log"
        if [ -n "$left" ]; then
            echo "wine processes left behind:" >&2
            sed 's/^/  /' <<<"$left" >&2
            return 1
        fi
    fi
}

# For a test that drives a windowed program under wine in an X session:
# makes its work folder ($work), ends on exit whatever it started (the
# program $pid, the prefix, the X session), and defines fail, which names
# the test and shows the program's log ($work/log). The test's exit code
# is $code: 0 only once it has set it so at its end.
wine_window_test() { # NAME
    wine_test_name="$1"
    work="$(mktemp -d)"
    trap wine_window_test_end EXIT
    fail() {
        echo "$wine_test_name FAIL: $*" >&2
        [ -f "$work/log" ] && cat "$work/log" >&2
        exit 1
    }
}
wine_window_test_end() {
    [ -n "${pid:-}" ] && { kill "$pid" 2>/dev/null || true; }
    wine_prefix_end || code=1
    xsession_end
    rm -rf "$work"
    exit "${code:-1}"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    trap wine_prefix_end EXIT
    wine_prefix_start
    code=0
    wine "$@" || code=$?
    # A program that dies before it prints (a missing DLL, a fault in its
    # start-up, with wine's own messages off) leaves only this behind.
    [ "$code" = 0 ] || echo "wine.sh: $1 exited with code $code" >&2
    exit "$code"
fi

# A fresh prefix as wine makes it, without the fonts above: what a wine
# user has before following README.txt's note on fonts. Ended with
# wine_prefix_end like the other.
wine_prefix_start_stock() {
    WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/orvento-wine.XXXXXX")"
    export WINEPREFIX WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml="
    if wine_prefix_step wineboot --init && wine_prefix_step wineserver --wait; then
        rm -f "$WINEPREFIX.log"
        return 0
    fi
    echo "wine prefix set-up failed" >&2
    return 1
}
