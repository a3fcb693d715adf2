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

# The visible brochure window of client size $1 x $2 (the town window has
# no caption to find it by).
window_of_size() {
    for id in $(xdotool search --onlyvisible --class orvento 2>/dev/null); do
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
