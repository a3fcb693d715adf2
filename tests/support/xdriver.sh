# Helpers for driving the real brochure under an X server with real pointer
# events (xdotool) and reading its windows (xwininfo). Sourced by the smoke,
# package and no-write tests. Every wait is a poll (poll.sh).
source "$(dirname "${BASH_SOURCE[0]}")/poll.sh"

# The id of the mapped window named exactly $1.
window_named() { xdotool search --onlyvisible --name "^$1\$" | head -1; }

# Whether a window named exactly $1 is mapped.
window_shown() { [ -n "$(window_named "$1" 2>/dev/null)" ]; }

# Waits until the window named exactly $1 is mapped ($2 = 1) or gone ($2 = 0).
wait_window() {
    if [ "$2" = 1 ]; then poll 30 window_shown "$1"; else poll 30 not window_shown "$1"; fi
}

# Waits for the brochure's main window and prints its id.
main_window() {
    local title='Турагенство "ОРВЕНТО" представляет'
    wait_window "$title" 1 || return 1
    window_named "$title"
}

# The visible brochure window of client size $1 x $2 (the town window has
# no caption to find it by). ORVENTO_WINDOW_CLASS names another window
# class (wine's, for the Windows build).
window_of_size() {
    for id in $(xdotool search --onlyvisible --class "${ORVENTO_WINDOW_CLASS:-^ru\.orvento\.brochure\$}" 2>/dev/null); do
        if xwininfo -id "$id" | grep -q "Width: $1\$" && xwininfo -id "$id" | grep -q "Height: $2\$"; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

# Waits until a window of size $1 x $2 is mapped ($3 = 1) or gone ($3 = 0).
wait_size() {
    if [ "$3" = 1 ]; then
        poll 30 quiet window_of_size "$1" "$2"
    else
        poll 30 not quiet window_of_size "$1" "$2"
    fi
}
quiet() { "$@" >/dev/null; }

# A left click at $2,$3 in window $1, after the pointer has rested there.
click_in() {
    xdotool mousemove --window "$1" "$2" "$3"
    sleep 0.15
    xdotool click 1
}

# Moves the pointer to $2,$3 in window $1 and waits until the window shows
# it (its picture changes: a marker names its town); fails when it does not.
point_at() {
    local before
    before="$(window_sum "$1")"
    xdotool mousemove --window "$1" "$2" "$3"
    poll 5 window_differs "$1" "$before"
}
window_sum() { import -window "$1" rgb:- | md5sum; }
window_differs() { [ "$(window_sum "$1")" != "$2" ]; }

# --- what the window manager sees ---------------------------------------------

# Whether a window manager manages the screen.
wm_manages() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# Whether window $1 is up as the desktop shows it: viewable, and framed
# (its frame extents set) when a window manager runs.
framed() {
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable' || return 1
    wm_manages || return 0
    [ -n "$(prop "$1" _NET_FRAME_EXTENTS)" ]
}
wait_framed() { poll 10 framed "$1"; }

# The value of property $2 of window $1 as xprop prints it (after " = ").
prop() {
    xprop -id "$1" "$2" 2>/dev/null | sed -n 's/^[^=]*= //p'
}

# The frame the window manager drew around window $1: "left right top bottom"
# (none on a bare X server).
extents() {
    local e
    e="$(prop "$1" _NET_FRAME_EXTENTS | tr -d ,)"
    echo "${e:-0 0 0 0}"
}

# The rectangle of window $1 with its frame: "x y width height".
frame_of() {
    local l r t b info x y w h
    read -r l r t b <<<"$(extents "$1")"
    info="$(xwininfo -id "$1")"
    x="$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")"
    y="$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")"
    w="$(sed -n 's/.*Width: *//p' <<<"$info")"
    h="$(sed -n 's/.*Height: *//p' <<<"$info")"
    echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# Whether window $1 with its frame stands at $2 ("x y width height").
frame_is() { [ "$(frame_of "$1")" = "$2" ]; }

# Whether window $1 with its frame is centred on rectangle $2.
frame_centred_on() { centred_on "$(frame_of "$1")" "$2"; }

# The desktop's free area (without panels): "x y width height".
work_area() {
    local a
    a="$(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/^[^=]*= //p' | cut -d, -f1-4 | tr -d ,)"
    if [ -n "$a" ]; then echo "$a"; return; fi
    xwininfo -root | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print 0, 0, w, h}'
}

# Whether rectangle $1 ("x y w h") is centred on rectangle $2, to the pixel
# either way that an odd difference leaves.
centred_on() {
    local x y w h ax ay aw ah
    read -r x y w h <<<"$1"
    read -r ax ay aw ah <<<"$2"
    local dx=$((2 * x + w - 2 * ax - aw)) dy=$((2 * y + h - 2 * ay - ah))
    [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ]
}

# Waits until window $1 is up where it stays: framed and centred on
# rectangle $2 (a window manager that tells the frame only once it has
# framed the window sees it moved into place just after).
wait_in_place() { wait_framed "$1" && poll 5 frame_centred_on "$1" "$2"; }

# Waits for the brochure's main window to be up in its place on the desktop
# and prints its id.
main_window_in_place() {
    local id
    id="$(main_window)" || return 1
    wait_in_place "$id" "$(work_area)" || return 1
    echo "$id"
}

# The top-level window that holds window $1: its frame under a window
# manager, the window itself on a bare X server.
toplevel_of() {
    local window="$1" root parent
    root="$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')"
    while parent="$(xwininfo -id "$window" -tree 2>/dev/null | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')"; do
        [ "$parent" = "$root" ] && { echo "$window"; return 0; }
        [ -n "$parent" ] && [ "$parent" != 0x0 ] || return 1
        window="$parent"
    done
    return 1
}

# The places other than where it stands now at which window $1 stood at its
# present size, mapped, since the top-level window that holds it was made:
# "x,y" each, read from frame_log's record $2. None when the visitor saw it
# only in its place.
shown_elsewhere() { # window log
    local top info
    top="$(toplevel_of "$1")" || return 1
    info="$(xwininfo -id "$top")"
    awk -v top="$top" \
        -v x="$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")" \
        -v y="$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")" \
        -v w="$(sed -n 's/.*Width: *//p' <<<"$info")" \
        -v h="$(sed -n 's/.*Height: *//p' <<<"$info")" '
        function look() { if (mapped && gw == w && gh == h && (gx != x || gy != y)) wrong[gx "," gy] = 1 }
        $2 != top { next }
        $1 == "create" { mapped = 0; split("", wrong); gx = $3; gy = $4; gw = $5; gh = $6 }
        $1 == "configure" { gx = $3; gy = $4; gw = $5; gh = $6; look() }
        $1 == "map" { mapped = 1; look() }
        $1 == "unmap" { mapped = 0 }
        END { for (place in wrong) printf "%s ", place }' "$2"
}

# Whether window $1 is the window manager's active window.
active_is() { xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | grep -q "$(printf '0x%x' "$1")\(,\|\$\)"; }

# Waits until window $1's ICCCM state is $2 (Normal or Iconic).
wait_state() { poll 15 has_state "$1" "$2"; }
has_state() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q "window state: $2"; }

# Waits up to 20 s for process $1 to end; fails when it has not.
wait_gone() { poll 20 not kill -0 "$1" 2>/dev/null; }

# The offset "X Y" of the client area of size $2 x $3 inside window $1. It is
# 0 0 where the window manager frames the window from outside; a frame drawn
# inside the window (wine's tool windows) has equal sides and bottom and the
# caption on top.
client_origin() {
    local width height
    width="$(xwininfo -id "$1" | sed -n 's/^ *Width: //p')"
    height="$(xwininfo -id "$1" | sed -n 's/^ *Height: //p')"
    local side=$(((width - $2) / 2))
    echo "$side $((height - $3 - side))"
}

# The photo area of town window $1, as a checksum.
photo_area=285x225+12+163
photo_sum() { import -window "$1" -crop "$photo_area" +repage rgb:- | md5sum; }
photo_differs() { [ "$(photo_sum "$1")" != "$2" ]; }

# Whether town window $1 shows a photo: more than one colour in its photo
# area (a window not painted yet is one colour).
photo_shown() {
    local colours
    colours="$(import -window "$1" -crop "$photo_area" +repage -format %k info: 2>/dev/null)" || return 1
    [ "${colours:-0}" -gt 1 ]
}

# Presses the next ($2 = next) or previous ($2 = previous) photo button of
# town window $1 once it shows a photo, and waits until the photo changes;
# fails when it does not.
step_photo() {
    local before x=247
    [ "$2" = previous ] && x=66
    poll 10 photo_shown "$1" || return 1
    before="$(photo_sum "$1")"
    click_in "$1" "$x" 438
    poll 10 photo_differs "$1" "$before"
}

# "ВЫХОД" in the main window $main: the program $pid, a child of this
# shell, must end with exit code 0; `fail` (the test's own) otherwise.
exit_brochure() {
    click_in "$main" 330 223
    wait_gone "$pid" || fail "program did not end after ВЫХОД"
    local status=0
    wait "$pid" || status=$?
    pid=
    [ "$status" = 0 ] || fail "exit code $status"
}
