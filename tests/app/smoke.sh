#!/usr/bin/env bash
# Drives the real brochure under Xvfb with real X pointer events: the main
# window appears, a town opens, a photo steps, the map opens and closes,
# the town window closes, and "ВЫХОД" ends the program with exit code 0.
# usage: smoke.sh BINARY DATA_DIR [SCREENSHOT_DIR]
set -euo pipefail
binary="$1"
data="$2"
shots="${3:-}"

source "$(dirname "$0")/../support/xdriver.sh"
source "$(dirname "$0")/../support/xsession.sh"

log="$(mktemp)"
cleanup() { [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; rm -f "$log"; xsession_end; }
trap cleanup EXIT

fail() { echo "SMOKE FAIL: $*" >&2; cat "$log" >&2; exit 1; }

xsession_start || fail "no X session"

shot() { # name window
    if [ -n "$shots" ]; then import -window "$2" "$shots/$1.png" || true; fi
}

cd "$data"
"$binary" >"$log" 2>&1 &
pid=$!

main_title='Турагенство "ОРВЕНТО" представляет'
wait_window "$main_title" 1 || fail "main window did not appear"
main="$(xdotool search --onlyvisible --name "^${main_title}\$" | head -1)"
xwininfo -id "$main" | grep -q "Width: 421" || fail "main window is not 421 wide"
xwininfo -id "$main" | grep -q "Height: 471" || fail "main window is not 471 high"

# Point at Yaroslavl, then press it: the town window opens.
xdotool mousemove --window "$main" 86 159
sleep 0.3
shot main-window "$main"
click_in "$main" 86 159
wait_size 719 464 1 || fail "town window did not open"
town="$(window_of_size 719 464)"
sleep 0.5
shot town-window "$town"

# Next photo: the photo area changes.
before="$(import -window "$town" -crop 285x225+12+163 +repage rgb:- | md5sum)"
click_in "$town" 247 438
changed=0
for _ in $(seq 1 50); do
    after="$(import -window "$town" -crop 285x225+12+163 +repage rgb:- | md5sum)"
    [ "$after" != "$before" ] && { changed=1; break; }
    sleep 0.1
done
[ "$changed" = 1 ] || fail "next photo did not change the photo"

# The map from the town window, closed with OK.
click_in "$town" 415 444
wait_window "Карта" 1 || fail "map window did not open"
map="$(xdotool search --onlyvisible --name '^Карта$' | head -1)"
sleep 0.3
shot map-window "$map"
click_in "$map" 363 25
wait_window "Карта" 0 || fail "map window did not close with OK"

# Close the town window.
click_in "$town" 614 444
wait_size 719 464 0 || fail "town window did not close"

# Exit.
click_in "$main" 330 223
for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then fail "program did not end after ВЫХОД"; fi
wait "$pid"
code=$?
pid=
[ "$code" = 0 ] || fail "exit code $code"
echo "smoke: main window, town, photo step, map, close, exit: all as expected"
