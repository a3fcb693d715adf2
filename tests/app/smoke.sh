#!/usr/bin/env bash
# Drives the real brochure under Xvfb with real X pointer events: the main
# window appears, a town opens, a photo steps, the map opens and closes,
# the town window closes, and "ВЫХОД" ends the program with exit code 0.
# On the way it checks what a window manager sees: the window class, the
# captions and taskbar text, the title-bar hints, the places of the windows
# over two showings (centred counting the frame, and there from the moment
# each is mapped), and the error box of a missing description. Under a
# window manager (ORVENTO_WM, see xsession.sh) it also checks that the town
# window stays the active one while it is up, that the window manager's
# close does not close the windows without a close box, and minimises and
# restores, with and without a modal window up.
# usage: smoke.sh BINARY DATA_DIR [SCREENSHOT_DIR]
set -euo pipefail
binary="$1"
data="$2"
shots="${3:-}"

source "$(dirname "$0")/../support/xsession.sh"

log="$(mktemp)"
run="$(mktemp -d)"
frames="$(mktemp)"
cleanup() {
    if [ -n "${pid:-}" ]; then kill "$pid" 2>/dev/null || true; fi # it may have ended already
    rm -rf "$log" "$run" "$frames"
    xsession_end
}
trap cleanup EXIT

fail() { echo "SMOKE FAIL${xsession_wm:+ ($xsession_wm)}: $*" >&2; cat "$log" >&2; exit 1; }

xsession_start || fail "no X session"
wm="$xsession_wm"

# A window with its frame, as the desktop shows it.
shot() { # name window
    if [ -n "$shots" ]; then
        local x y w h
        read -r x y w h <<<"$(frame_of "$2")"
        # XWayland's root window has no picture: there the frame window.
        import -window root -crop "${w}x${h}+${x}+${y}" +repage "$shots/wm-$wm-$1.png" 2>/dev/null \
            || import -window "$(xwininfo -id "$2" -tree | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')" \
                "$shots/wm-$wm-$1.png" || true
    fi
}

expect_prop() { # window property value what
    local got
    got="$(prop "$1" "$2")"
    [ "$got" = "$3" ] || fail "$4: $2 is $got, not $3"
}

# What every window of the brochure tells the window manager.
app_title="\"$ORVENTO_TITLE\"" # ORVENTO_TITLE and ORVENTO_APP_ID: from CTest
no_boxes='0x3, 0x4, 0xa, 0x0, 0x0'   # move only; border and title only
close_box='0x3, 0x24, 0xa, 0x0, 0x0' # the same and the close box
# Where minimising draws no box, it is allowed (a taskbar minimises).
case "$wm" in
icewm | mutter | mutter-wayland) no_boxes='0x3, 0xc, 0xa, 0x0, 0x0' close_box='0x3, 0x2c, 0xa, 0x0, 0x0' ;;
esac
expect_window() { # window what hints
    expect_prop "$1" WM_CLASS "\"orvento\", \"$ORVENTO_APP_ID\"" "$2"
    expect_prop "$1" WM_ICON_NAME "$app_title" "$2"
    expect_prop "$1" _MOTIF_WM_HINTS "$3" "$2"
}

# The error box is wide enough for its caption in the title bar: the
# caption set in the window manager's title font (its stock theme) beside
# the boxes and padding that theme draws, counted in title-bar heights.
caption_fits() { # box
    local font size overhead
    case "$wm" in
    openbox) font=DejaVu-Sans-Bold size=8 overhead=5 ;;
    icewm) font=DejaVu-Sans size=12 overhead=4 ;;
    *) return 0 ;;
    esac
    local dpi text l r t b x y w h
    dpi="$(xdpyinfo | sed -n 's/.*resolution: *\([0-9]*\)x.*/\1/p')"
    text="$(convert -font "$font" -density "$dpi" -pointsize "$size" label:"$ORVENTO_TITLE" -trim -format %w info:)"
    read -r l r t b <<<"$(extents "$1")"
    read -r x y w h <<<"$(frame_of "$1")"
    [ "$w" -ge $((text + overhead * (t - l))) ] || fail "error box $w wide, its caption needs $((text + overhead * (t - l)))"
}

# The demo data without the description of Углич (tag 2): its marker ends in
# the error box.
for f in "$data"/*; do ln -s "$(realpath "$f")" "$run/"; done
rm "$run/ugl.txt"

# Where every window stood from the moment it was mapped (frame_log, from
# CTest; without it that check is left out).
if [ -n "${ORVENTO_FRAME_LOG:-}" ]; then
    "$ORVENTO_FRAME_LOG" >"$frames" &
    poll 5 grep -q '^ready$' "$frames" || fail "frame_log did not start"
else
    frames=
fi
# A window first shown elsewhere and moved into its place after.
expect_shown_in_place() { # window what
    [ -n "$frames" ] || return 0
    local elsewhere
    elsewhere="$(shown_elsewhere "$1" "$frames")" || fail "the $2 has no top-level window"
    [ -z "$elsewhere" ] || fail "the $2 was shown at ${elsewhere% } before its place $(frame_of "$1")"
}

cd "$run"
"$binary" >"$log" 2>&1 &
pid=$!

main="$(main_window)" || fail "main window did not appear"
xwininfo -id "$main" | grep -q "Width: 421" || fail "main window is not 421 wide"
xwininfo -id "$main" | grep -q "Height: 471" || fail "main window is not 471 high"
expect_window "$main" "main window" "$no_boxes"
expect_prop "$main" _NET_WM_NAME '"Турагенство \"ОРВЕНТО\" представляет"' "main window"
wait_framed "$main" || fail "main window is not up"
poll 5 frame_centred_on "$main" "$(work_area)" \
    || fail "main window $(frame_of "$main") is not centred on the desktop $(work_area)"
expect_shown_in_place "$main" "main window"
main_frame="$(frame_of "$main")"

# The town window: no caption text at all, owned by the main window, and
# centred on it counting both frames, the same at every showing.
check_town() { # window
    expect_window "$1" "town window" "$no_boxes"
    for name in _NET_WM_NAME WM_NAME; do
        xprop -id "$1" "$name" | grep -qx "$name(UTF8_STRING) = " \
            || fail "town window: $name is $(xprop -id "$1" "$name"), not empty"
    done
    xprop -id "$1" WM_TRANSIENT_FOR | grep -q "$(printf '0x%x' "$main")\$" || fail "town window is not owned by the main window"
    poll 5 frame_centred_on "$1" "$main_frame" || fail "town window $(frame_of "$1") is not centred on $main_frame"
    expect_shown_in_place "$1" "town window"
}
check_map() { # window
    expect_window "$1" "map window" "$close_box"
    expect_prop "$1" _NET_WM_NAME '"Карта"' "map window"
    poll 5 frame_centred_on "$1" "$main_frame" || fail "map window $(frame_of "$1") is not centred on $main_frame"
    expect_shown_in_place "$1" "map window"
}

# Waits until window $1 stands at $2 again, as it did at its first showing.
expect_back_at() { # window frame what
    poll 5 frame_is "$1" "$2" || fail "the $3 came back at $(frame_of "$1"), not $2"
}

# Углич's description is missing: the error box, then the main window goes on.
click_in "$main" 128 171
wait_window "$ORVENTO_TITLE" 1 || fail "no error box for the missing description"
box="$(xdotool search --onlyvisible --name "^$ORVENTO_TITLE\$" | head -1)"
wait_framed "$box" || fail "the error box is not up"
# Centred on the main window that owns it.
poll 5 frame_centred_on "$box" "$main_frame" || fail "error box $(frame_of "$box") is not centred on $main_frame"
expect_shown_in_place "$box" "error box"
expect_prop "$box" WM_ICON_NAME "$app_title" "error box"
caption_fits "$box"
shot error-box "$box"
xdotool key Return
wait_window "$ORVENTO_TITLE" 0 || fail "the error box did not close with OK"
window_of_size 719 464 >/dev/null && fail "the town window opened after the failure"

# Point at Yaroslavl, then press it: the town window opens.
point_at "$main" 86 159 || fail "pointing at Ярославль did not name it"
shot main-window "$main"
click_in "$main" 86 159
wait_size 719 464 1 || fail "town window did not open"
town="$(window_of_size 719 464)"
check_town "$town"
poll 10 photo_shown "$town" || fail "the town window shows no photo"
shot town-window "$town"
town_frame="$(frame_of "$town")"

# While the town window is up, a click where the main window still shows
# (its frame's top and bottom rows, beside the town window's) leaves the
# town window the active one.
if [ "$wm" != none ]; then
    read -r x y w h <<<"$main_frame"
    for row in "$y" $((y + h - 1)); do
        xdotool mousemove $((x + 30)) "$row" click 1
        poll 1 active_is "$main" && fail "a click on the main window at row $row made it active under the town window"
        active_is "$town" || fail "a click on the main window at row $row left the town window inactive"
    done
fi

# Next photo: the photo area changes.
step_photo "$town" next || fail "next photo did not change the photo"

# The map from the town window, closed with OK.
click_in "$town" 415 444
wait_window "Карта" 1 || fail "map window did not open"
map="$(window_named Карта)"
check_map "$map"
shot map-window "$map"
map_frame="$(frame_of "$map")"
click_in "$map" 363 25
wait_window "Карта" 0 || fail "map window did not close with OK"

# The window manager's close (Alt+F4) on the windows without a close box
# closes nothing: the town window stays, and so does the program.
if [ "$wm" != none ]; then
    for w in "$town" "$main"; do
        xdotool windowactivate "$w" 2>/dev/null || true
        xdotool key --clearmodifiers alt+F4
        poll 1 not framed "$w" && fail "Alt+F4 closed window $(printf '0x%x' "$w")"
        kill -0 "$pid" 2>/dev/null || fail "Alt+F4 ended the program"
    done
fi

# Minimised from the window manager while the town window is up, either
# window takes the whole program along; restored from the taskbar, it all
# comes back. openbox also minimises a modal window on its own (the others
# take it along with the window it belongs to).
minimise_while_modal() { # window what
    xdotool windowminimize "$1"
    wait_state "$1" Iconic || fail "the $2 did not minimise"
    wait_state "$main" Iconic || fail "the main window stayed up while the modal town window went"
    wait_state "$town" Iconic || fail "the modal town window stayed up while the main window went"
    xdotool windowactivate "$main"
    wait_state "$main" Normal || fail "the main window did not come back"
    wait_state "$town" Normal || fail "the modal town window did not come back with the main window"
    expect_back_at "$town" "$town_frame" "town window"
    expect_back_at "$main" "$main_frame" "main window"
}
case "$wm" in
openbox)
    minimise_while_modal "$main" "main window"
    minimise_while_modal "$town" "town window"
    ;;
xfwm4 | kwin | kwin-wayland | icewm | mutter | mutter-wayland) minimise_while_modal "$main" "main window" ;;
esac

# Close the town window.
click_in "$town" 614 444
wait_size 719 464 0 || fail "town window did not close"

# A second showing of each: the same place.
click_in "$main" 86 159
wait_size 719 464 1 || fail "town window did not open again"
town="$(window_of_size 719 464)"
expect_back_at "$town" "$town_frame" "town window"
expect_shown_in_place "$town" "town window"
click_in "$town" 614 444
wait_size 719 464 0 || fail "town window did not close again"
click_in "$main" 212 223
wait_window "Карта" 1 || fail "map window did not open from the main window"
map="$(window_named Карта)"
expect_back_at "$map" "$map_frame" "map window"
expect_shown_in_place "$map" "map window"
click_in "$map" 363 25
wait_window "Карта" 0 || fail "map window did not close with OK"

if [ "$wm" != none ]; then
    # "СВЕРНУТЬ", then the taskbar: the main window back as it was.
    click_in "$main" 92 223
    wait_state "$main" Iconic || fail "СВЕРНУТЬ did not minimise"
    xdotool windowactivate "$main"
    wait_state "$main" Normal || fail "the main window did not come back after СВЕРНУТЬ"
    expect_back_at "$main" "$main_frame" "main window"
fi

# Exit.
exit_brochure

# On Wayland itself, without XWayland, the compositor decides the title bars
# and places: the program says so once on standard error, and runs.
if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    QT_QPA_PLATFORM=wayland "$binary" >"$log" 2>&1 &
    pid=$!
    said() { grep -q 'running on Wayland without XWayland' "$log"; }
    poll 10 said || fail "on Wayland the program did not say that it runs without the window rules"
    kill -0 "$pid" 2>/dev/null || fail "on Wayland the program ended"
    [ "$(grep -c 'without XWayland' "$log")" = 1 ] || fail "on Wayland the program said it more than once"
fi
echo "smoke ($wm): main window, error box, town, modality, close request, photo step, map, minimise, second showings, exit: all as expected"
