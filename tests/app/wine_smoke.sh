#!/usr/bin/env bash
# The Windows build under wine in Xvfb, in a wine prefix of its own: on the
# demo data the main window appears with its caption and client size, a
# town opens, a photo steps, the map opens and closes with OK, the town
# window closes and "ВЫХОД" ends the program with exit code 0; then the
# error box with its text for a missing file and for names that differ
# only in case. No wine process may be left behind.
# usage: wine_smoke.sh ORVENTO_EXE DEMO_DATA_DIR [SCREENSHOT_DIR]
set -euo pipefail
exe="$1"
data="$2"
shots="${3:-}"
here="$(cd "$(dirname "$0")" && pwd)"

# Wine names a program's windows by its file.
export ORVENTO_WINDOW_CLASS='^orvento\.exe$'

source "$here/../support/wine.sh"
source "$here/../support/xsession.sh"

wine_window_test "WINE SMOKE"

xsession_start || fail "no X session"
wine_prefix_start

box_title="$ORVENTO_TITLE" # from CTest

shot() { # name window
    if [ -n "$shots" ]; then import -window "$2" "$shots/$1.png" || true; fi
}

# Starts the brochure in folder $1 and waits for its main window.
start_brochure() {
    (cd "$1" && exec wine "$exe") >"$work/log" 2>&1 &
    pid=$!
    main="$(main_window)" || fail "main window did not appear"
}

# Closes the town window when it is open.
close_town() {
    local town
    if town="$(window_of_size 719 464)"; then click_in "$town" 614 444; fi
    wait_size 719 464 0 || fail "town window did not close"
}

start_brochure "$data"
xwininfo -id "$main" | grep -q "Width: 421" || fail "main window is not 421 wide"
xwininfo -id "$main" | grep -q "Height: 471" || fail "main window is not 471 high"

# Point at Yaroslavl, then press it: the town window opens.
point_at "$main" 86 159 || fail "pointing at Ярославль did not name it"
shot wine-main-window "$main"
click_in "$main" 86 159
wait_size 719 464 1 || fail "town window did not open"
town="$(window_of_size 719 464)"
poll 10 photo_shown "$town" || fail "the town window shows no photo"
shot wine-town-window "$town"

# Next photo: the photo area changes.
step_photo "$town" next || fail "next photo did not change the photo"

# The map from the town window, closed with OK; wine draws the tool
# window's frame into its X window.
click_in "$town" 415 444
wait_window "Карта" 1 || fail "map window did not open"
map="$(window_named Карта)"
wait_framed "$map" || fail "map window is not up"
read -r map_x map_y <<<"$(client_origin "$map" 424 430)"
shot wine-map-window "$map"
click_in "$map" $((map_x + 363)) $((map_y + 25))
wait_window "Карта" 0 || fail "map window did not close with OK"

close_town
exit_brochure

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
start_brochure "$work/data"

# The clipboard's text (kept in copied) has the line $1.
clipboard_holds() {
    copied="$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r' || true)"
    grep -qxF "$1" <<<"$copied"
}

# Presses the marker at $1,$2 and expects the error box with the text $3.
expect_error_box() {
    click_in "$main" "$1" "$2"
    wait_window "$box_title" 1 || fail "no error box: expected \"$3\""
    local box copied=""
    box="$(window_named "$box_title")"
    wait_framed "$box" || fail "the error box is not up: expected \"$3\""
    [ -f "${shots:-/nonexistent}/wine-error-box.png" ] || shot wine-error-box "$box"
    # The box's text, through the clipboard: a message box copies it on
    # Ctrl+C, and wine hands the clipboard to X.
    xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
    xdotool key --window "$box" ctrl+c
    poll 5 clipboard_holds "$3" || fail "error box text: $copied"
    xdotool key --window "$box" Return
    wait_window "$box_title" 0 || fail "the error box did not close with Enter"
    close_town
}

expect_error_box 86 159 "Cannot open file yar.txt."
expect_error_box 128 171 "Cannot open file ugl.txt."
click_in "$main" 176 175
wait_size 719 464 1 || fail "Rostov did not open from ROS.TXT"
poll 10 photo_shown "$(window_of_size 719 464)" || fail "Rostov's page shows no photo"
if xdotool search --onlyvisible --name "^${box_title}\$" >/dev/null 2>&1; then
    fail "an error box for Rostov, whose ROS.TXT is the one match"
fi
close_town

# The brochure goes on: ВЫХОД still ends it with exit code 0.
exit_brochure
echo "wine smoke: the smoke steps; the error boxes for yar.txt and ugl.txt, ROS.TXT opened; exit code 0"
code=0
