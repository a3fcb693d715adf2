#!/usr/bin/env bash
# The Windows build under wine in Xvfb, in a wine prefix of its own: the
# steps of smoke.sh on the demo data, then the error box with its text for
# a missing file and for names that differ only in case; no wine process
# may be left behind.
# usage: wine_smoke.sh ORVENTO_EXE DEMO_DATA_DIR [SCREENSHOT_DIR]
set -euo pipefail
exe="$1"
data="$2"
shots="${3:-}"
here="$(cd "$(dirname "$0")" && pwd)"

source "$here/../support/wine.sh"
source "$here/../support/xdriver.sh"
source "$here/../support/xsession.sh"

work="$(mktemp -d)"
cleanup() {
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
    wine_prefix_end || code=1
    xsession_end
    rm -rf "$work"
    exit "${code:-1}"
}
trap cleanup EXIT
fail() {
    echo "WINE SMOKE FAIL: $*" >&2
    [ -f "$work/log" ] && cat "$work/log" >&2
    exit 1
}

xsession_start || fail "no X session"
wine_prefix_start

# The Linux smoke test's steps, the program started by wine.
SMOKE_LAUNCHER=wine "$here/smoke.sh" "$exe" "$data" "$shots" || fail "the smoke steps failed"

# A data set with faults: Yaroslavl (town 1) without its description
# yar.txt; Uglich's (town 2) ugl.txt only as two names that differ from it
# and from each other only in case, which must not be guessed between; and
# Rostov's (town 3) ros.txt only as ROS.TXT, the one match, which opens. Wine
# would open any of the case variants: the brochure's own rule decides.
cp -r "$data" "$work/data"
rm "$work/data/yar.txt"
mv "$work/data/ugl.txt" "$work/data/UGL.TXT"
cp "$work/data/UGL.TXT" "$work/data/Ugl.txt"
mv "$work/data/ros.txt" "$work/data/ROS.TXT"
(cd "$work/data" && exec wine "$exe") >"$work/log" 2>&1 &
pid=$!
main_title='Турагенство "ОРВЕНТО" представляет'
box_title='Турагентсво "ОРВЕНТО"'
wait_window "$main_title" 1 || fail "main window did not appear"
main="$(xdotool search --onlyvisible --name "^${main_title}\$" | head -1)"

# Closes the town window when it is open.
close_town() {
    local town
    if town="$(window_of_size 719 464)"; then click_in "$town" 614 444; fi
    wait_size 719 464 0 || fail "town window did not close"
}

# Presses the marker at $1,$2 and expects the error box with the text $3.
expect_error_box() {
    click_in "$main" "$1" "$2"
    wait_window "$box_title" 1 || fail "no error box: expected \"$3\""
    local box copied=""
    box="$(xdotool search --onlyvisible --name "^${box_title}\$" | head -1)"
    sleep 0.5
    if [ -n "$shots" ] && [ ! -f "$shots/error-box.png" ]; then import -window "$box" "$shots/error-box.png"; fi
    # The box's text, through the clipboard: a message box copies it on
    # Ctrl+C, and wine hands the clipboard to X.
    xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
    xdotool key --window "$box" ctrl+c
    for _ in $(seq 1 50); do
        copied="$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r' || true)"
        grep -qxF "$3" <<<"$copied" && break
        sleep 0.1
    done
    grep -qxF "$3" <<<"$copied" || fail "error box text: $copied"
    xdotool key --window "$box" Return
    wait_window "$box_title" 0 || fail "the error box did not close with Enter"
    close_town
}

expect_error_box 86 159 "Cannot open file yar.txt."
expect_error_box 128 171 "Cannot open file ugl.txt."
click_in "$main" 176 175
wait_size 719 464 1 || fail "Rostov did not open from ROS.TXT"
sleep 0.5
if xdotool search --onlyvisible --name "^${box_title}\$" >/dev/null 2>&1; then
    fail "an error box for Rostov, whose ROS.TXT is the one match"
fi
close_town

# The brochure goes on: ВЫХОД still ends it with exit code 0.
click_in "$main" 330 223
wait_gone "$pid" || fail "program did not end after ВЫХОД"
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || fail "exit code $status after the error box"
echo "wine smoke: the smoke steps; the error boxes for yar.txt and ugl.txt, ROS.TXT opened; exit code 0"
code=0
