# Waiting and process tracking for the shell tests and scripts/test: the one
# poll helper (no test sleeps a fixed time after a wait) and the one process
# scanner (each run marks what it starts with a variable in the environment
# and ends, or reports, whatever still carries the mark).

# poll SECONDS COMMAND [ARG...]: runs COMMAND until it succeeds, every
# $poll_interval seconds (0.1 unless set), for at most SECONDS; fails when it
# never did. COMMAND runs at least once.
poll() {
    local end=$((${EPOCHREALTIME//[.,]/} + $1 * 1000000))
    shift
    until "$@"; do
        ((${EPOCHREALTIME//[.,]/} < end)) || return 1
        sleep "${poll_interval:-0.1}"
    done
}

# not COMMAND [ARG...]: succeeds when COMMAND fails (poll 10 not ...).
not() { ! "$@"; }

# marked_pids NAME=VALUE: the running processes whose environment holds
# NAME=VALUE, but this shell and the subshell that asks.
marked_pids() {
    local f p
    for f in $(grep -lzxF "$1" /proc/[0-9]*/environ 2>/dev/null); do
        p="${f#/proc/}" p="${p%/environ}"
        [ "$p" = "$$" ] || [ "$p" = "$BASHPID" ] || [ ! -e "/proc/$p" ] && continue
        echo "$p"
    done
    return 0
}

# none_marked NAME=VALUE: no process carries the mark any more.
none_marked() { [ -z "$(marked_pids "$1")" ]; }

# The processes that carry mark $1, one a line with its command line.
list_marked() {
    local p
    for p in $(marked_pids "$1"); do
        echo "$p $(tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null)"
    done
}
