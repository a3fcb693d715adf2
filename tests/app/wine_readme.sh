#!/usr/bin/env bash
# The zip under wine, set up as README.txt says: unpacked into C:\ORVENTO,
# the data copied beside orvento.exe, the checker run in a command prompt,
# and the brochure started as a double-click starts it (in its own folder,
# whatever folder it is started from): a town opens without an error box
# and ВЫХОД ends it with exit code 0.
# The checker double-clicked keeps its console open until Enter.
# Then the same in a stock prefix, without fonts-wine's files that the
# other tests link in: the brochure works, but draws the layouts' Tahoma
# and MS Sans Serif in a substitute (the captions' letters cut), until the
# fonts are added as README.md says for wine.
# usage: wine_readme.sh ORVENTO_ZIP DEMO_DATA_DIR
set -euo pipefail
zip="$1"
data="$2"
here="$(cd "$(dirname "$0")" && pwd)"

export ORVENTO_WINDOW_CLASS='^orvento\.exe$'
source "$here/../support/wine.sh"
source "$here/../support/xdriver.sh"
source "$here/../support/xsession.sh"

wine_window_test "WINE README"
box_title="$ORVENTO_TITLE" # from CTest

xsession_start || fail "no X session"

# Steps 2 and 3 of README.txt: the zip into C:\ORVENTO, the data beside
# orvento.exe. README.txt names the paths this gives.
install_as_readme_says() {
    local folder="$WINEPREFIX/drive_c/ORVENTO" file
    mkdir -p "$folder"
    unzip -q "$zip" -d "$folder"
    for file in orvento.exe orvento-check.exe README.txt; do
        [ -f "$folder/$file" ] || fail "the zip gives no C:\\ORVENTO\\$file: $(ls "$folder")"
        grep -qF "C:\\ORVENTO\\$file" "$folder/README.txt" || fail "README.txt does not name C:\\ORVENTO\\$file"
    done
    cp "$data"/* "$folder/"
}

# Starts the brochure as Explorer does on a double-click, from a shell in
# another folder, and waits for its main window.
start_double_click() {
    xdotool mousemove 0 0
    (cd / && exec wine start /wait /d 'C:\ORVENTO' 'C:\ORVENTO\orvento.exe') >"$work/log" 2>&1 &
    pid=$!
    main="$(main_window)" || fail "main window did not appear"
}

# Opens Yaroslavl: the town window and no error box. Closes it again.
open_a_town() {
    click_in "$main" 86 159
    wait_size 719 464 1 || fail "town window did not open"
    # A photo that fails shows its box after the paint.
    poll 10 photo_shown "$(window_of_size 719 464)" || fail "the town window shows no photo"
    if window_shown "$box_title"; then
        fail "an error box on opening Yaroslavl"
    fi
    click_in "$(window_of_size 719 464)" 614 444
    wait_size 719 464 0 || fail "town window did not close"
}

# The main window's picture, the pointer off it.
shoot_main() { # FILE
    xdotool mousemove 0 0
    shot_previous=""
    poll 5 main_settled "$1" || fail "the main window did not settle with the pointer off it"
}
# Whether two captures of the main window in a row agree.
main_settled() { # FILE
    import -window "$main" "$1" || return 1
    local current
    current="$(md5sum <"$1")"
    [ "$current" = "$shot_previous" ] && return 0
    shot_previous="$current"
    return 1
}

# --- A prefix with the fonts -----------------------------------------------
wine_prefix_start
install_as_readme_says

# Step 4: in a command prompt, `cd /d C:\ORVENTO` and `orvento-check.exe`.
(cd / && wine cmd /c 'cd /d C:\ORVENTO & orvento-check.exe') >"$work/out" 2>&1 ||
    fail "the checker in C:\\ORVENTO: $(cat "$work/out")"
grep -qxF $'86 files checked in C:\\ORVENTO: all present and readable.\r' "$work/out" ||
    fail "the checker in C:\\ORVENTO: $(cat "$work/out")"
# Without a folder, from a folder without data files: its own folder.
(cd / && wine cmd /c 'cd /d C:\ & C:\ORVENTO\orvento-check.exe') >"$work/out" 2>&1 ||
    fail "the checker from C:\\: $(cat "$work/out")"
grep -qxF $'86 files checked in C:\\ORVENTO: all present and readable.\r' "$work/out" ||
    fail "the checker from C:\\ did not check its own folder: $(cat "$work/out")"
# Help as a Windows user asks for it, naming the program's folder.
(cd / && wine 'C:\ORVENTO\orvento-check.exe' '/?') >"$work/out" 2>&1 || fail "/? is no help: $(cat "$work/out")"
grep -qF 'the folder orvento-check.exe is in' "$work/out" || fail "the help does not name the fallback: $(cat "$work/out")"
! grep -qF '/usr/' "$work/out" || fail "the help names a Linux path: $(cat "$work/out")"

# The checker double-clicked: a console of its own, which stays open with
# the report until Enter is pressed, then the check's exit code.
(cd / && exec wine start /wait /d 'C:\ORVENTO' 'C:\ORVENTO\orvento-check.exe') >"$work/log" 2>&1 &
pid=$!
wait_window 'C:\\ORVENTO\\orvento-check\.exe' 1 || fail "no console window for the double-clicked checker"
console="$(xdotool search --onlyvisible --name '^C:\\ORVENTO\\orvento-check\.exe$' | head -1)"
# Done when its picture, no longer the empty one it opened with, stops
# changing (the progress bar moves while it runs); then it must still be
# there.
console_settled() {
    kill -0 "$pid" 2>/dev/null || fail "the double-clicked checker's console closed by itself"
    timeout 10 import -window "$console" "$work/console.png" || fail "the checker's console went while being read"
    local current
    current="$(md5sum <"$work/console.png")"
    [ "$current" = "$previous" ] && [ "$current" != "$empty" ] && return 0
    previous="$current"
    return 1
}
timeout 10 import -window "$console" "$work/console.png" || fail "the checker's console went while being read"
empty="$(md5sum <"$work/console.png")"
previous="$empty"
poll_interval=0.5 poll 60 console_settled || fail "the double-clicked checker's console never settled"
kill -0 "$pid" 2>/dev/null || fail "the double-clicked checker's console closed by itself"
xdotool windowfocus --sync "$console" 2>/dev/null || true
# The Enter closes the console at once, and xdotool may then fail on the
# window it has just sent to; whether it got there is what follows.
xdotool key --window "$console" Return 2>/dev/null || true
wait_gone "$pid" || fail "the double-clicked checker did not end after Enter"
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || fail "the double-clicked checker's exit code: $status"

start_double_click
open_a_town
shoot_main "$work/fonts.png"
exit_brochure
wine_prefix_end

# --- A stock prefix ----------------------------------------------------------
wine_prefix_start_stock
install_as_readme_says
[ ! -e "$WINEPREFIX/drive_c/windows/Fonts/tahoma.ttf" ] || fail "the stock prefix has Tahoma: the test cannot tell"
start_double_click
open_a_town
shoot_main "$work/stock.png"
exit_brochure
differing="$(compare -metric AE "$work/stock.png" "$work/fonts.png" null: 2>&1 || true)"
echo "stock prefix: $differing pixels of the main window differ from the one with fonts-wine's fonts"
[ "$differing" -gt 1000 ] || fail "the stock prefix draws the main window as with the fonts: $differing pixels differ"

# README.md's fonts for wine, then the same main window as with them.
ln -s /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Courier New' /d 'Liberation Mono' /f >/dev/null 2>&1
start_double_click
open_a_town
shoot_main "$work/added.png"
exit_brochure
differing="$(compare -metric AE "$work/added.png" "$work/fonts.png" null: 2>&1 || true)"
[ "$differing" = 0 ] || fail "with the fonts added, $differing pixels of the main window still differ"

echo "wine README: unpacked and set up as README.txt says, checked, started by a double-click, a town opened; in a stock prefix the same, in substitute fonts until README.md's fonts are added"
code=0
