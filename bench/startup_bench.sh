#!/bin/bash
# Start-up to the main window's first paint against a bare Qt window, on a
# bare Xvfb server and under each window manager named, in sessions of
# their own.
#
# usage: bench/startup_bench.sh BUILD_DIR [PAIRS] [WM...]
#   BUILD_DIR  a build with -DORVENTO_BENCH=ON (orvento, orvento_bare_window
#              and orvento_startup_bench built; orvento_bare_text_window for
#              the second yardstick)
#   PAIRS      interleaved pairs per session (30)
#   WM         none, openbox or icewm (none openbox)
# ORVENTO_BENCH_A=PROGRAM times PROGRAM in place of the build's orvento (an
# older build, say); ORVENTO_BENCH_B=PROGRAM takes PROGRAM as the yardstick
# in place of the bare window (orvento_bare_text_window, say);
# ORVENTO_BENCH_RSS=1 also reads resident memory.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: startup_bench.sh BUILD_DIR [PAIRS] [WM...]}" && pwd)"
pairs="${2:-30}"
shift $(($# < 2 ? $# : 2))
managers=("$@")
[ ${#managers[@]} -gt 0 ] || managers=(none openbox)
program="${ORVENTO_BENCH_A:-$build/orvento}"
yardstick="${ORVENTO_BENCH_B:-$build/bench/orvento_bare_window}"
rss=()
[ -n "${ORVENTO_BENCH_RSS:-}" ] && rss=(--rss)

# shellcheck source=../tests/support/xsession.sh
. "$here/../tests/support/xsession.sh"
trap xsession_end EXIT

# The brochure reads nothing at start-up; an empty folder shows it.
work="$(mktemp -d)"
trap 'xsession_end; rm -rf "$work"' EXIT
cd "$work"
for wm in "${managers[@]}"; do
    echo "== window manager: $wm"
    ORVENTO_WM="$wm" xsession_start
    "$build/bench/orvento_startup_bench" --pairs "$pairs" "${rss[@]}" "$program" "$yardstick"
    xsession_end
done
