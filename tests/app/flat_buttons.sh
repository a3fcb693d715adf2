#!/usr/bin/env bash
# A flat button's raised frame follows the real pointer across showings of
# its window. The real brochure under Xvfb closes a window with its own flat
# button, so the pointer is on the button as the window goes, and opens it
# again with the pointer elsewhere: the button must be drawn as flat as on
# the first showing. So for the map's "OK" and the town window's "ЗАКРЫТЬ".
# Pointing at "OK" then raises its frame, which shows that the comparison
# sees the frame at all.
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

# Where the buttons are, in their windows' client areas: the map's "OK"; the
# town window's "ЗАКРЫТЬ"; the main window's "ПОКАЗАТЬ КАРТУ", whose centre
# lies on the map image once the map is up, and Ярославль's marker, which
# lies on the town window's pictures once that is up.
ok_crop=98x33+314+9
ok_centre=(363 25)
close_crop=189x22+520+433
close_centre=(614 444)
map_button=(212 223)
yaroslavl=(86 159)

# Saves area $2 of window $1 to $3 once two captures 0.1 s apart agree, so
# the window has finished painting; fails after 5 s.
capture_settled() { # window crop file
    import -window "$1" -crop "$2" +repage "$3" 2>/dev/null || return 1
    local sum
    sum="$(md5sum <"$3")"
    [ "$sum" = "${capture_previous:-}" ] && return 0
    capture_previous="$sum"
    return 1
}
capture() { # window crop file
    capture_previous=""
    poll 5 capture_settled "$@"
}

# The number of pixels in which two captures differ.
differing() { # a b
    compare -metric AE "$1" "$2" null: 2>&1 || true
}

keep() { # file name
    [ -n "$shots" ] && convert "$1" "$shots/flat-buttons-$xsession_wm-$2.png"
    return 0
}

# Opens window $2 ("map" or "town") by the control at $3 $4 of the main
# window and prints its id.
open_from_main() { # what x y
    click_in "$main" "$2" "$3"
    local window
    if [ "$1" = map ]; then
        wait_window "Карта" 1 || fail "map window did not open"
        window="$(xdotool search --onlyvisible --name '^Карта$' | head -1)"
    else
        wait_size 719 464 1 || fail "town window did not open"
        window="$(window_of_size 719 464)"
    fi
    wait_in_place "$window" "$(frame_of "$main")" || fail "the $1 window is not up in its place"
    echo "$window"
}

# Shows window $1 twice from the main window, closing it the first time
# with its button at $3 $4 (area $2), and compares the button's two looks.
# Prints the window of the second showing.
closed_by_its_button() { # what crop x y
    local what="$1" crop="$2" window
    window="$(open_from_main "$what" "${opener[@]}")"
    capture "$window" "$crop" "$work/$what-first.miff" || fail "the $what window did not settle"
    keep "$work/$what-first.miff" "$what-first"
    click_in "$window" "$3" "$4"
    if [ "$what" = map ]; then
        wait_window "Карта" 0 || fail "map window did not close with its button"
    else
        wait_size 719 464 0 || fail "town window did not close with its button"
    fi
    window="$(open_from_main "$what" "${opener[@]}")"
    capture "$window" "$crop" "$work/$what-second.miff" || fail "the $what window did not settle again"
    keep "$work/$what-second.miff" "$what-second"
    local changed
    changed="$(differing "$work/$what-first.miff" "$work/$what-second.miff")"
    [ "$changed" = 0 ] || fail "the $what window's button differs from its first showing in $changed pixels: its raised frame stayed"
    echo "$window"
}

cd "$data"
"$binary" >"$log" 2>&1 &
pid=$!
main="$(main_window_in_place)" || fail "main window did not appear in its place"

opener=("${map_button[@]}")
map="$(closed_by_its_button map "$ok_crop" "${ok_centre[@]}")"

# The pointer on "OK": the frame rises.
xdotool mousemove --window "$map" "${ok_centre[@]}"
raised() {
    capture "$map" "$ok_crop" "$work/pointed.miff" || fail "the map window did not settle under the pointer"
    [ "$(differing "$work/map-first.miff" "$work/pointed.miff")" != 0 ]
}
poll 5 raised || true
keep "$work/pointed.miff" map-pointed
[ "$(differing "$work/map-first.miff" "$work/pointed.miff")" != 0 ] || fail "\"OK\" shows no frame under the pointer"
click_in "$map" "${ok_centre[@]}"
wait_window "Карта" 0 || fail "map window did not close with OK"

opener=("${yaroslavl[@]}")
town="$(closed_by_its_button town "$close_crop" "${close_centre[@]}")"
click_in "$town" "${close_centre[@]}"
wait_size 719 464 0 || fail "town window did not close"

exit_brochure
echo "flat buttons ($xsession_wm): \"OK\" and \"ЗАКРЫТЬ\" flat on their second showings, \"OK\" raised under the pointer"
