# Helpers for driving the real brochure under an X server with real pointer
# events (xdotool) and reading its windows (xwininfo). Sourced by the smoke,
# package and no-write tests.

# Waits until the window named exactly $1 is mapped ($2 = 1) or gone ($2 = 0).
wait_window() {
    for _ in $(seq 1 200); do
        if xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; then
            [ "$2" = 1 ] && return 0
        else
            [ "$2" = 0 ] && return 0
        fi
        sleep 0.1
    done
    return 1
}

# Waits for the brochure's main window and prints its id.
main_window() {
    local title='Турагенство "ОРВЕНТО" представляет'
    wait_window "$title" 1 || return 1
    xdotool search --onlyvisible --name "^${title}\$" | head -1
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
    for _ in $(seq 1 200); do
        if window_of_size "$1" "$2" >/dev/null; then
            [ "$3" = 1 ] && return 0
        else
            [ "$3" = 0 ] && return 0
        fi
        sleep 0.1
    done
    return 1
}

# A left click at $2,$3 in window $1, after the pointer has rested there.
click_in() {
    xdotool mousemove --window "$1" "$2" "$3"
    sleep 0.15
    xdotool click 1
}

# --- what the window manager sees ---------------------------------------------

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

# Waits until window $1's ICCCM state is $2 (Normal or Iconic).
wait_state() {
    for _ in $(seq 1 100); do
        xprop -id "$1" WM_STATE 2>/dev/null | grep -q "window state: $2" && return 0
        sleep 0.1
    done
    return 1
}

# Waits up to 10 s for process $1 to end; fails when it has not.
wait_gone() {
    for _ in $(seq 1 100); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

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

# Presses "СЛЕДУЮЩИЙ" in town window $1 and waits until the photo changes;
# fails when it does not.
next_photo_changes() {
    local before
    before="$(import -window "$1" -crop 285x225+12+163 +repage rgb:- | md5sum)"
    click_in "$1" 247 438
    for _ in $(seq 1 50); do
        [ "$(import -window "$1" -crop 285x225+12+163 +repage rgb:- | md5sum)" != "$before" ] && return 0
        sleep 0.1
    done
    return 1
}
