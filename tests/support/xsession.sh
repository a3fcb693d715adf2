# A desktop session of its own for a test that starts the real brochure:
# an Xvfb server, a private runtime folder and a private session bus, all
# ended when the test ends. Sourced by the smoke, no-write and package tests.
#
# Every process the session starts carries ORVENTO_XSESSION in its
# environment, so cleanup finds them (poll.sh's process scanner) and ends
# them all, also those started behind our back (a bus activating an
# accessibility service, say).
#
# usage: xsession_start   sets DISPLAY, XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS;
#                         with ORVENTO_WM=openbox, icewm, xfwm4, mutter or kwin
#                         the session runs that window manager on Xvfb
#                         (xsession_wm names it, or none); with
#                         ORVENTO_WM=mutter-wayland or kwin-wayland, a
#                         headless Wayland compositor and its XWayland
#                         take Xvfb's place
#        xsession_end     ends the session; call it from the test's EXIT trap
#                         (a no-op in a child that merely inherited the session)
#        program_pid PID NAME   the pid of the program NAME, which is PID itself
#                         or a process below it (a wrapper such as strace)

source "$(dirname "${BASH_SOURCE[0]}")/xdriver.sh"

xsession_start() {
    local dir
    dir="$(mktemp -d)"
    chmod 700 "$dir"
    export ORVENTO_XSESSION="$dir"
    xsession_owner=$$
    export XDG_RUNTIME_DIR="$dir"

    # Without a bus address libdbus autolaunches a bus daemon that outlives
    # the test (dbus-x11). Give the session a bus of its own where the
    # machine has the daemon, else an address nobody listens on: Qt then
    # runs without a bus, as it does on a machine that has none.
    if command -v dbus-daemon >/dev/null 2>&1; then
        export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus"
        dbus-daemon --session --fork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" >/dev/null \
            || { echo "xsession: dbus-daemon did not start" >&2; return 1; }
    else
        export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/no-bus"
    fi

    xsession_wm="${ORVENTO_WM:-none}"
    local fifo="$dir/displayfd"
    mkfifo "$fifo"
    case "$xsession_wm" in
    mutter-wayland | kwin-wayland)
        xsession_start_wayland "$dir" "$fifo"
        return
        ;;
    esac

    # Xvfb picks a free display and writes its number to the pipe once it
    # accepts clients.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >"$dir/xvfb.log" 2>&1 &
    local display
    if ! read -r -t 20 display <"$fifo" || [ -z "$display" ]; then
        echo "xsession: Xvfb did not start" >&2
        cat "$dir/xvfb.log" >&2
        return 1
    fi
    export DISPLAY=":$display"
    [ "$xsession_wm" = none ] || xsession_start_wm "$dir"
}

# The window managers keep their settings and caches in the session's folder.
wm_env() { XDG_CONFIG_HOME="$1" XDG_CACHE_HOME="$1" XDG_DATA_HOME="$1" "${@:2}"; }

# A headless Wayland compositor with XWayland (mutter or kwin_wayland): the
# X clients of the test run on its X display. Its child (a placeholder that
# lives as long as the compositor) writes the display and its authority
# file to the pipe, which is open for both reading and writing here so that
# waiting for it cannot block beyond the read's time limit when the
# compositor never starts. One that ended at once is started again, up to
# three times.
xsession_start_wayland() { # DIR FIFO
    local dir="$1" fifo="$2" display="" auth attempt compositor fd waited
    exec {fd}<>"$fifo"
    printf '#!/bin/sh\necho "$DISPLAY $XAUTHORITY" >"%s"\nexec sleep infinity\n' "$fifo" >"$dir/child"
    chmod +x "$dir/child"
    # kwin_wayland refuses to start from its packaged path, which carries a
    # file capability, where capabilities are not allowed; a copy has none.
    [ "$xsession_wm" = kwin-wayland ] && cp "$(command -v kwin_wayland)" "$dir/kwin_wayland"
    for attempt in 1 2 3; do
        if [ "$xsession_wm" = kwin-wayland ]; then
            wm_env "$dir" "$dir/kwin_wayland" --virtual --xwayland --width 1280 --height 1024 \
                --socket "orvento-$$-$attempt" "$dir/child" >"$dir/wm.log" 2>&1 &
        else
            wm_env "$dir" mutter --headless --wayland --virtual-monitor 1280x1024 \
                --wayland-display "orvento-$$-$attempt" --sm-disable -- "$dir/child" >"$dir/wm.log" 2>&1 &
        fi
        compositor=$! waited=0
        until read -r -t 1 -u "$fd" display auth; do
            kill -0 "$compositor" 2>/dev/null || break
            ((++waited < 30)) || break
        done
        [ -n "${display:-}" ] && break
        echo "xsession: $xsession_wm did not start (attempt $attempt):" >&2
        cat "$dir/wm.log" >&2
        kill "$compositor" 2>/dev/null || true
    done
    exec {fd}<&-
    [ -n "${display:-}" ] || return 1
    export DISPLAY="$display" XAUTHORITY="$auth" WAYLAND_DISPLAY="orvento-$$-$attempt"
    poll 10 wm_manages || { echo "xsession: $xsession_wm does not manage its X display" >&2; return 1; }
}

# Starts the window manager with its stock settings, keeping its files in the
# session's folder, and waits until it manages the screen. A window manager
# that gave up at once (it could not reach the server, on a machine busy
# with other sessions) is started again, up to three times.
xsession_start_wm() { # DIR
    local dir="$1" attempt wm
    poll 5 xserver_answers || true
    for attempt in 1 2 3; do
        case "$xsession_wm" in
        openbox)
            XDG_CONFIG_HOME="$dir" XDG_CACHE_HOME="$dir" openbox --sm-disable >"$dir/wm.log" 2>&1 &
            ;;
        icewm)
            mkdir -p "$dir/icewm"
            ICEWM_PRIVCFG="$dir/icewm" icewm >"$dir/wm.log" 2>&1 &
            ;;
        xfwm4)
            wm_env "$dir" xfwm4 --compositor=off --sm-client-disable >"$dir/wm.log" 2>&1 &
            ;;
        mutter)
            wm_env "$dir" mutter --replace --x11 --sm-disable >"$dir/wm.log" 2>&1 &
            ;;
        kwin)
            # The global-shortcut service KWin expects on the session bus.
            wm_env "$dir" kglobalaccel5 >"$dir/kglobalaccel.log" 2>&1 &
            wm_env "$dir" kwin_x11 --replace >"$dir/wm.log" 2>&1 &
            ;;
        *)
            echo "xsession: unknown window manager $xsession_wm" >&2
            return 1
            ;;
        esac
        wm=$!
        poll 10 wm_settled "$wm" || true
        wm_manages && return 0
        kill -0 "$wm" 2>/dev/null && break # running, but not managing the screen
        echo "xsession: $xsession_wm ended at once (attempt $attempt):" >&2
        cat "$dir/wm.log" >&2
    done
    echo "xsession: $xsession_wm did not start" >&2
    cat "$dir/wm.log" >&2
    echo "xsession: Xvfb's log:" >&2
    cat "$dir/xvfb.log" >&2
    return 1
}

xserver_answers() { xprop -root >/dev/null 2>&1; }
wm_settled() { wm_manages || ! kill -0 "$1" 2>/dev/null; } # managing the screen, or ended

xsession_end() {
    [ -n "${ORVENTO_XSESSION:-}" ] && [ "${xsession_owner:-}" = "$$" ] || return 0
    local mark="ORVENTO_XSESSION=$ORVENTO_XSESSION" pids
    pids="$(marked_pids "$mark")"
    if [ -n "$pids" ]; then
        kill $pids 2>/dev/null || true
        if ! poll 5 none_marked "$mark"; then
            pids="$(marked_pids "$mark")"
            kill -9 $pids 2>/dev/null || true
        fi
    fi
    rm -rf "$ORVENTO_XSESSION"
    unset ORVENTO_XSESSION
    return 0
}

find_below() { # PID NAME
    [ "$(cat "/proc/$1/comm" 2>/dev/null)" = "${2:0:15}" ] && { echo "$1"; return 0; }
    local child
    for child in $(pgrep -P "$1"); do
        find_below "$child" "$2" && return 0
    done
    return 1
}

program_pid() { # PID NAME
    poll 10 find_below "$1" "$2"
}
