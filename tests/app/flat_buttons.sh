#!/usr/bin/env bash
# A flat button's raised frame follows the real pointer across showings of
# its window. The real brochure under Xvfb opens the map from the main
# window, closes it with "OK" (the pointer is on "OK" when the window goes)
# and opens it again with the pointer elsewhere: "OK" must be drawn as flat
# as on the first showing. Pointing at it then raises its frame, which shows
# that the comparison sees the frame at all.
# usage: flat_buttons.sh BINARY DATA_DIR [SCREENSHOT_DIR]
set -euo pipefail
binary="$1"
data="$2"
shots="${3:-}"

source "$(dirname "$0")/../support/xdriver.sh"
source "$(dirname "$0")/../support/xsession.sh"

work="$(mktemp -d)" # the program's output and the captures
log="$work/log"
cleanup() {
    if [ -n "${pid:-}" ]; then kill "$pid" 2>/dev/null || true; fi # it may have ended already
    rm -rf "$work"
    xsession_end
}
trap cleanup EXIT

fail() { echo "FLAT BUTTONS FAIL${xsession_wm:+ ($xsession_wm)}: $*" >&2; cat "$log" >&2; exit 1; }

xsession_start || fail "no X session"

# "OK" in the map window's client area, and the main window's "ПОКАЗАТЬ
# КАРТУ", whose centre lies on the map image once the map is up.
ok_crop=98x33+314+9
ok_centre=(363 25)
map_button=(212 223)

# Saves the "OK" area of window $1 to $2 once two captures 0.1 s apart
# agree, so the window has finished painting; fails after 5 s.
capture_ok() { # window file
    local previous=""
    for _ in $(seq 1 50); do
        import -window "$1" -crop "$ok_crop" +repage "$2" 2>/dev/null || true
        local sum
        sum="$(md5sum <"$2")"
        [ "$sum" = "$previous" ] && return 0
        previous="$sum"
        sleep 0.1
    done
    return 1
}

# The number of pixels in which two captures differ.
differing() { # a b
    compare -metric AE "$1" "$2" null: 2>&1 || true
}

keep() { # file name
    [ -n "$shots" ] && convert "$1" "$shots/flat-buttons-$xsession_wm-$2.png"
    return 0
}

open_map() {
    click_in "$main" "${map_button[@]}"
    wait_window "Карта" 1 || fail "map window did not open"
    xdotool search --onlyvisible --name '^Карта$' | head -1
}

cd "$data"
"$binary" >"$log" 2>&1 &
pid=$!
main="$(main_window)" || fail "main window did not appear"

map="$(open_map)"
capture_ok "$map" "$work/first.miff" || fail "the map window did not settle on its first showing"
keep "$work/first.miff" first

# Closed with "OK": the pointer is on "OK" as the window goes.
click_in "$map" "${ok_centre[@]}"
wait_window "Карта" 0 || fail "map window did not close with OK"

map="$(open_map)"
capture_ok "$map" "$work/second.miff" || fail "the map window did not settle on its second showing"
keep "$work/second.miff" second
changed="$(differing "$work/first.miff" "$work/second.miff")"
[ "$changed" = 0 ] || fail "\"OK\" differs from its first showing in $changed pixels: its raised frame stayed"

# The pointer on "OK": the frame rises.
xdotool mousemove --window "$map" "${ok_centre[@]}"
for _ in $(seq 1 50); do
    capture_ok "$map" "$work/pointed.miff" || fail "the map window did not settle under the pointer"
    [ "$(differing "$work/first.miff" "$work/pointed.miff")" != 0 ] && break
    sleep 0.1
done
keep "$work/pointed.miff" pointed
[ "$(differing "$work/first.miff" "$work/pointed.miff")" != 0 ] || fail "\"OK\" shows no frame under the pointer"

click_in "$map" "${ok_centre[@]}"
wait_window "Карта" 0 || fail "map window did not close with OK"
click_in "$main" 330 223
wait_gone "$pid" || fail "program did not end after ВЫХОД"
code=0
wait "$pid" || code=$?
pid=
[ "$code" = 0 ] || fail "exit code $code"
echo "flat buttons ($xsession_wm): \"OK\" flat on its second showing, raised under the pointer"
