#!/usr/bin/env bash
# The worst bitmap shapes in the real brochure under Xvfb: for each, the
# arms of Yaroslavl (the 114 x 125 frame) are a 1 KB RLE bitmap declaring
# that size; the town is opened with a real click, and the time until the
# arms are on the screen (found by their colour in screenshots taken one
# after the other, so to within a screenshot's time, about 0.1 s) and the
# program's peak memory (/usr/bin/time) are printed.
# usage: window_shapes.sh BINARY DATA_DIR SHOTS_DIR [SHAPE...]
# SHAPE is WIDTHxHEIGHT, or `small` for a bitmap of the frame's own size
# (what the harness itself takes); a screenshot of each town window goes to
# SHOTS_DIR.
set -euo pipefail
binary="$(realpath "$1")"
data="$(realpath "$2")"
shots="$(realpath "$3")"
shift 3
shapes=("$@")
[ ${#shapes[@]} -gt 0 ] || shapes=(1x99999999 99999999x1 2x50000000 3x33333333 50000000x2 126x793650 793650x126
    10000x9999)

here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../tests/support/xsession.sh"

work="$(mktemp -d)"
cleanup() {
    [ -n "${pid:-}" ] && { kill "$pid" 2>/dev/null || true; }
    rm -rf "$work"
    xsession_end
}
trap cleanup EXIT
xsession_start

# An RLE8 bitmap: palette colour 0 is #102030, one run of colour 1 on the
# bottom row, then the end-of-bitmap code.
write_bitmap() { # PATH WIDTH HEIGHT
    python3 - "$@" <<'PY'
import struct, sys
path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
data = bytes([min(width, 200), 1, 0, 1])
offbits = 14 + 40 + 256 * 4
palette = b"".join(struct.pack("<I", 0x102030 + i * 0x010101) for i in range(256))
info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 1, len(data), 2835, 2835, 256, 0)
with open(path, "wb") as f:
    f.write(b"BM" + struct.pack("<IHHI", offbits + len(data), 0, 0, offbits) + info + palette + data)
PY
}

arms_shown() { # WINDOW: the arms' colour covers most of the frame
    import -window "$1" -depth 8 rgb:- 2>/dev/null | python3 -c '
import sys
d = sys.stdin.buffer.read()
sys.exit(0 if d.count(bytes([16, 32, 48])) > 10000 else 1)'
}
# The town window is up with the arms in it (town names it).
town_with_arms() { town="$(window_of_size 719 464)" && arms_shown "$town"; }

main_title='Турагенство "ОРВЕНТО" представляет'
printf "%-12s %10s %12s\n" shape "answer" "peak RSS"
for shape in "${shapes[@]}"; do
    rm -rf "$work/data"
    cp -r "$data" "$work/data"
    if [ "$shape" = small ]; then
        write_bitmap "$work/data/yaroslavl_gerb.bmp" 114 125
    else
        write_bitmap "$work/data/yaroslavl_gerb.bmp" "${shape%x*}" "${shape#*x}"
    fi
    xdotool mousemove 0 0 # off the window, for point_at below
    (cd "$work/data" && exec /usr/bin/time -v -o "$work/time.txt" "$binary" >"$work/log" 2>&1) &
    pid=$!
    wait_window "$main_title" 1 || { echo "$shape: no main window" >&2; exit 1; }
    main="$(window_named "$main_title")"
    point_at "$main" 86 159 || { echo "$shape: pointing at Ярославль did not name it" >&2; exit 1; }
    start=$(date +%s%N)
    xdotool click 1
    answer=""
    # Screenshots one after the other: each takes about 0.1 s.
    if poll_interval=0 poll 60 town_with_arms; then
        answer=$((($(date +%s%N) - start) / 1000000))
    fi
    if [ -z "$answer" ]; then
        import -window root "$shots/shape-failed.png" 2>/dev/null || true
        echo "$shape: arms never shown" >&2
        cat "$work/log" >&2
        exit 1
    fi
    import -window "$town" "$shots/shape-$shape.png" 2>/dev/null || true
    click_in "$town" 614 444
    wait_size 719 464 0 || { echo "$shape: town window did not close" >&2; exit 1; }
    click_in "$main" 330 223
    code=0
    wait "$pid" || code=$?
    [ "$code" = 0 ] || { echo "$shape: the brochure ended with exit code $code" >&2; cat "$work/log" >&2; exit 1; }
    pid=
    printf "%-12s %8s ms %9s MB\n" "$shape" "$answer" \
        "$(awk '/Maximum resident/ { printf "%.0f", $NF / 1024 }' "$work/time.txt")"
done
