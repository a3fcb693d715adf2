#!/usr/bin/env bash
# Proves that the brochure never writes into its data folder. The real binary
# runs under Xvfb on a copy of the demo data while strace logs every file
# system call that can create, open, change or remove a file; a session opens
# every town, steps its photos back and forth, opens the map and exits. Any
# write-mode open (O_WRONLY, O_RDWR, O_CREAT, O_TRUNC) or change of a path in
# the data folder fails the test. The same session then runs with the folder
# read-only (a read-only bind mount when root, which ignores permissions;
# chmod otherwise) and must work just as well.
# usage: nowrite.sh BINARY DEMO_DATA_DIR
set -euo pipefail

if [ "${1:-}" = --read-only-mount ]; then
    # Inside a private mount namespace: the copy becomes read-only for root too.
    shift
    mount --bind "$2" "$2"
    mount -o remount,ro,bind "$2"
    exec "$0" --session "$@"
fi

source "$(dirname "$0")/../support/xsession.sh"

cleanup() {
    if [ -n "${pid:-}" ]; then kill "$pid" 2>/dev/null || true; fi # it may have ended already
    [ -n "${work:-}" ] && chmod -R u+w "$work" 2>/dev/null && rm -rf "$work"
    xsession_end
}
trap cleanup EXIT

fail() { echo "NOWRITE FAIL: $*" >&2; [ -n "${applog:-}" ] && cat "$applog" >&2; exit 1; }

# The read-only run below is this script again, in the same X session.
[ -n "${ORVENTO_XSESSION:-}" ] || xsession_start || fail "no X session"

# --- one session of the real program ----------------------------------------

# An error box carries the application's title as its caption.
no_error_box() {
    if xdotool search --onlyvisible --name "^$ORVENTO_TITLE\$" >/dev/null 2>&1; then
        fail "$1: an error box appeared"
    fi
}

# By tag, the towns' marker positions (centres) on the main window and
# their photo counts.
markers=("" "86 159" "128 171" "176 175" "226 175" "283 170" "335 158" "377 138" "369 95" "316 75"
    "264 67" "205 66" "145 68" "87 81")
photos=("" 3 10 5 5 3 2 3 8 7 1 2 1 10)

# usage: session BINARY DATA_DIR [PREFIX...]: runs PREFIX BINARY in DATA_DIR.
# With a prefix (strace), pid is the prefix's and program the brochure's own.
session() {
    local binary="$1" data="$2"
    shift 2
    applog="$(mktemp)"
    (cd "$data" && exec "$@" "$binary") >"$applog" 2>&1 &
    pid=$!
    local program
    program="$(program_pid "$pid" "$(basename "$binary")")" || fail "the brochure did not start"

    local main
    main="$(main_window_in_place)" || fail "main window did not appear in its place"
    local tag
    for tag in $(seq 1 $((${#markers[@]} - 1))); do
        read -r x y <<<"${markers[$tag]}"
        click_in "$main" "$x" "$y"
        wait_size 719 464 1 || fail "town $tag: town window did not open"
        local town
        town="$(window_of_size 719 464)"
        wait_in_place "$town" "$(frame_of "$main")" || fail "town $tag: town window is not up in its place"
        no_error_box "town $tag"
        # Next, next, previous, each step where the town has the photo for it.
        if ((photos[tag] > 1)); then
            step_photo "$town" next || fail "town $tag: next photo did not change the photo"
            if ((photos[tag] > 2)); then
                step_photo "$town" next || fail "town $tag: the second next photo did not change the photo"
            fi
            step_photo "$town" previous || fail "town $tag: previous photo did not change the photo"
            no_error_box "town $tag, photos"
        fi
        if [ "$tag" = 1 ]; then
            click_in "$town" 415 444
            wait_window "Карта" 1 || fail "map window did not open"
            local map
            map="$(window_named Карта)"
            wait_in_place "$map" "$(frame_of "$main")" || fail "map window is not up in its place"
            click_in "$map" 363 25
            wait_window "Карта" 0 || fail "map window did not close"
        fi
        click_in "$town" 614 444
        wait_size 719 464 0 || fail "town $tag: town window did not close"
    done
    click_in "$main" 330 223
    wait_gone "$program" || fail "program did not end after ВЫХОД"
    # The prefix (strace) ends with the brochure and passes its exit code on.
    wait_gone "$pid" || fail "the wrapper did not end after the brochure: $(pgrep -a -P "$pid")"
    local code=0
    wait "$pid" || code=$?
    pid=
    [ "$code" = 0 ] || fail "exit code $code"
    rm -f "$applog"
    applog=
}

if [ "${1:-}" = --session ]; then
    shift
    if touch "$2/.probe" 2>/dev/null; then
        rm -f "$2/.probe"
        fail "the data folder is not read-only"
    fi
    session "$1" "$2"
    echo "nowrite: session on the read-only data folder: every town, photos, map, exit"
    exit 0
fi

# --- the traced session and the read-only one --------------------------------

binary="$(realpath "$1")"
work="$(mktemp -d)"
cp -r "$2" "$work/data"
data="$(realpath "$work/data")"
trace="$work/strace.log"

calls=open,openat,openat2,creat,truncate,rename,renameat,renameat2,unlink,unlinkat,mkdir,mkdirat,rmdir
calls+=,link,linkat,symlink,symlinkat,chmod,fchmodat,chown,fchownat,lchown,utimensat,mknod,mknodat,setxattr
# LeakSanitizer cannot stop a traced program's threads, so a sanitizer build
# checks leaks in the read-only run only.
session "$binary" "$data" env "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -qq -s 4096 -o "$trace" -e trace="$calls"

# The path a call names, absolute (relative ones are the program's working
# directory, the data folder). Only the first path argument matters for the
# checks below except for renames and links, whose second path is checked too.
inside() { # path
    local p="$1"
    [ "${p#/}" = "$p" ] && p="$data/$p"
    case "$p" in "$data" | "$data"/*) return 0 ;; esac
    return 1
}

opened=0
violations=()
while IFS= read -r line; do
    call="$(sed -E 's/^[0-9]+ +//; s/\(.*//' <<<"$line")"
    mapfile -t paths < <(grep -oE '"([^"\\]|\\.)*"' <<<"$line" | sed -E 's/^"//; s/"$//')
    ((${#paths[@]})) || continue
    hit=0
    for p in "${paths[@]}"; do inside "$p" && hit=1; done
    ((hit)) || continue
    case "$call" in
    open | openat | openat2)
        if grep -qE 'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC' <<<"$line"; then
            violations+=("$line")
        elif grep -qE '= [0-9]+$' <<<"$line"; then
            opened=$((opened + 1))
        fi
        ;;
    *) violations+=("$line") ;;
    esac
done < <(grep -E '^[0-9]+ +[a-z0-9_]+\(' "$trace")

if ((${#violations[@]})); then
    printf '%s\n' "${violations[@]}" >&2
    fail "${#violations[@]} calls would write into the data folder"
fi
# The trace must have seen the session's reads (each town's description,
# arms and first photo at least), or it proves nothing.
((opened >= 3 * (${#markers[@]} - 1))) || fail "only $opened data files opened read-only: the trace missed the session"
echo "nowrite: $opened read-only opens in the data folder, no write-mode open, no change"

# Read-only run: root needs a read-only bind mount; others a chmod suffices.
if [ "$(id -u)" = 0 ]; then
    unshare -m "$0" --read-only-mount "$binary" "$data"
else
    chmod -R a-w "$data"
    "$0" --session "$binary" "$data"
fi
