#!/usr/bin/env bash
# orvento-check --preview draws a town's page as the brochure's real window
# shows it: the page of Ярославль from the preview against captures of the
# real town window under Xvfb, opened by a real click, pixel for pixel. The
# description box's text cursor may blink, so the window is captured until
# one capture matches or a few blinks have passed.
#
# One pixel is allowed to differ by two levels at most: the edge of the
# description's first glyph, next to the text cursor, rounds one level or
# two apart on the X11 and the offscreen platform. Anything else that
# differs fails.
# usage: preview_matches_window.sh BROCHURE CHECKER DATA_DIR
set -euo pipefail
brochure="$1"
checker="$2"
data="$3"

source "$(dirname "$0")/../../support/xsession.sh"

work="$(mktemp -d)"
cleanup() {
    [ -n "${pid:-}" ] && { kill "$pid" 2>/dev/null || true; }
    [ -n "${KEEP:-}" ] && cp -r "$work" "$KEEP"
    rm -rf "$work"
    xsession_end
}
trap cleanup EXIT
fail() { echo "PREVIEW FAIL: $*" >&2; cat "$work/log" >&2 2>/dev/null || true; exit 1; }

"$checker" --preview "$work/preview" "$data" >"$work/check.log" || fail "orvento-check: $(cat "$work/check.log")"
[ -f "$work/preview/town-01.png" ] || fail "no preview of the first town"

xsession_start || fail "no X session"
cd "$data"
"$brochure" >"$work/log" 2>&1 &
pid=$!
main="$(main_window)" || fail "main window did not appear"
click_in "$main" 86 159 # Ярославль
wait_size 719 464 1 || fail "town window did not open"
town="$(window_of_size 719 464)"

differing() { # [FUZZ]: the number of pixels that differ (by more than FUZZ)
    compare -metric AE ${1:+-fuzz "$1"} "$work/preview/town-01.png" "$work/capture.png" null: 2>&1 || true
}
seen="" captures=0
capture_matches() {
    captures=$((captures + 1))
    import -window "$town" "$work/capture.png"
    exact="$(differing)"
    if [ "$exact" = 0 ]; then
        echo "preview: the page of Ярославль matches the real window pixel for pixel (capture $captures)"
        return 0
    fi
    # Two levels of 255 are 0.8 %.
    if [ "$exact" -le 1 ] && [ "$(differing 1%)" = 0 ]; then
        echo "preview: the page of Ярославль matches the real window but for $exact pixel within two levels (capture $captures)"
        return 0
    fi
    seen="$seen $exact"
    return 1
}
poll 10 capture_matches && exit 0
fail "the preview differs from the real window; differing pixels per capture:$seen"
