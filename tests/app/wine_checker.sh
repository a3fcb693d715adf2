#!/usr/bin/env bash
# orvento-check.exe under wine as README.txt has it run, in a prefix whose
# code page for non-Unicode programs is 1252:
#  - in a console (wine's, on a pseudo-terminal that shows what it draws)
#    with code page 866 and with 65001, the Russian of a problem line reads
#    right, where the same UTF-8 bytes typed to that console do not;
#  - into a pipe it writes UTF-8;
#  - Cyrillic folder and preview paths given on the command line are used
#    as typed, and the preview's Tahoma text matches the Linux checker's
#    within a tolerance for the two FreeType set-ups' hinting, while the
#    same pages drawn without fonts (every letter a box) do not.
# usage: wine_checker.sh ORVENTO_CHECK_EXE DEMO_DATA_DIR LINUX_ORVENTO_CHECK
set -euo pipefail
exe="$1"
data="$2"
linux_check="$3"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../support/wine.sh"

work="$(mktemp -d)"
cleanup() {
    wine_prefix_end || code=1
    rm -rf "$work"
    exit "${code:-1}"
}
trap cleanup EXIT
fail() {
    echo "WINE CHECKER FAIL: $*" >&2
    exit 1
}

# Wine takes the prefix's code pages from the locale: C.UTF-8 is taken as
# US English, whose code page for non-Unicode programs is 1252.
export LC_ALL=C.UTF-8
wine_prefix_start
acp="$(wine reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v ACP | tr -d '\r' | awk '/ACP/ { print $3 }')"
[ "$acp" = 1252 ] || fail "the prefix's ANSI code page is '$acp', not 1252"

c="$WINEPREFIX/drive_c"
mkdir -p "$c/ORVENTO" "$c/Агентство/Брошюра/data"
cp "$exe" "$c/ORVENTO/orvento-check.exe"
cp "$data"/* "$c/Агентство/Брошюра/data/"
# One problem, so that a line with Russian in it is printed.
rm "$c/Агентство/Брошюра/data/yar.txt"
printf 'Ярославль\r\n' >"$c/utf8.txt"
# Short enough not to be wrapped at the console's 80 columns.
expected='Pressing Ярославль shows'

# What the console shows, as wine's console draws it on a terminal.
console_of() { # CODEPAGE
    (cd "$c" && script -qec "wine cmd /c 'chcp $1 >nul & C:\\ORVENTO\\orvento-check.exe C:\\Агентство\\Брошюра\\data & type C:\\utf8.txt'" /dev/null) \
        </dev/null 2>&1 | tr -d '\r' | sed 's/\x1b\[[?0-9;]*[a-zA-Z]//g'
}
for cp in 866 65001; do
    shown="$(console_of "$cp")"
    grep -qF "$expected" <<<"$shown" || fail "code page $cp: the console does not show \"$expected\": $shown"
    grep -qF '86 files checked in C:\Агентство\Брошюра\data: 1 error, 0 warnings.' <<<"$shown" ||
        fail "code page $cp: no summary naming the folder: $shown"
    grep -qF '] 85/86 ' <<<"$shown" || fail "code page $cp: no progress bar: $shown"
    # The control: bytes written as they are show as the code page says.
    last="$(grep -v '^$' <<<"$shown" | tail -n 1)"
    if [ "$cp" = 866 ]; then
        [ "$last" != 'Ярославль' ] || fail "code page 866 shows UTF-8 bytes as UTF-8: the test cannot tell"
    else
        [ "$last" = 'Ярославль' ] || fail "code page 65001 does not show UTF-8 bytes as UTF-8: '$last'"
    fi
done

# A pipe: UTF-8, no progress bar, the exit code for errors.
code_seen=0
(cd "$c" && wine 'C:\ORVENTO\orvento-check.exe' 'C:\Агентство\Брошюра\data') >"$work/out" 2>"$work/err" ||
    code_seen=$?
[ "$code_seen" = 1 ] || fail "exit code $code_seen for one error"
grep -qF "$expected" "$work/out" || fail "no UTF-8 \"$expected\" in the piped output: $(cat "$work/out")"
[ ! -s "$work/err" ] || fail "standard error into a pipe: $(cat "$work/err")"

# Cyrillic paths for the folder and the preview, with the preview drawn.
cp "$data/yar.txt" "$c/Агентство/Брошюра/data/"
(cd "$c" && wine 'C:\ORVENTO\orvento-check.exe' --preview 'C:\Агентство\превью' 'C:\Агентство\Брошюра\data') \
    >"$work/out" 2>&1 || fail "the preview run failed: $(cat "$work/out")"
grep -qxF $'Preview: the 13 town pages and the photo sheet in C:\\Агентство\\превью.\r' "$work/out" ||
    fail "the preview's folder as printed: $(cat "$work/out")"
[ -f "$c/Агентство/превью/town-13.png" ] || fail "no town-13.png in C:\\Агентство\\превью: $(ls "$c")"
# The same pages without fonts: Qt's offscreen platform pointed at a folder
# that holds none, as it is on Windows unless told the system's.
mkdir "$c/nofonts"
# Without fonts the description's fonts are missing too, a warning (exit 3).
code_seen=0
(cd "$c" && wine cmd /c 'set QT_QPA_FONTDIR=C:\nofonts& C:\ORVENTO\orvento-check.exe --preview C:\boxes C:\Агентство\Брошюра\data') \
    >"$work/out" 2>&1 || code_seen=$?
[ "$code_seen" = 0 ] || [ "$code_seen" = 3 ] || fail "the run without fonts failed ($code_seen): $(cat "$work/out")"
"$linux_check" --preview "$work/linux" "$data" >/dev/null || fail "the Linux checker failed"

# The page's text in Tahoma (the photo's caption, the buttons), the font
# both draw from the same file, compared as the root-mean-square difference
# of the two pictures blurred by 2 pixels: the hinting of Qt's FreeType on
# Windows moves glyph edges by a pixel from fontconfig's on Linux, a box is
# no glyph. The Courier New labels are other files on each (Liberation Mono
# on Linux), and the description wraps where the glyphs' widths say.
difference() { # PAGE REFERENCE REGION
    convert "$1[$3]" -blur 0x2 "$work/a.png"
    convert "$2[$3]" -blur 0x2 "$work/b.png"
    compare -metric RMSE "$work/a.png" "$work/b.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/' || true
}
regions=("caption 295x25+5+395" "buttons 395x28+315+432")
for tag in 01 02 03 04 05 06 07 08 09 10 11 12 13; do
    page="town-$tag.png"
    for region in "${regions[@]}"; do
        read -r name geometry <<<"$region"
        good="$(difference "$c/Агентство/превью/$page" "$work/linux/$page" "$geometry")"
        boxes="$(difference "$c/boxes/$page" "$work/linux/$page" "$geometry")"
        echo "$page, $name: $good from the Linux page; without fonts $boxes"
        awk -v d="$good" 'BEGIN { exit !(d < 0.05) }' || fail "$page, $name: differs from the Linux page by $good"
        awk -v d="$boxes" -v g="$good" 'BEGIN { exit !(d > 2 * g) }' ||
            fail "$page, $name: without fonts it differs by $boxes only, the test cannot tell"
    done
done
echo "wine checker: Russian in consoles of code pages 866 and 65001, UTF-8 into a pipe, Cyrillic paths under code page 1252, the preview as on Linux"
code=0
