#!/usr/bin/env bash
# Gives Wine programs an X display.
#
#   with-display.sh COMMAND [ARGS...]
#       Runs COMMAND with DISPLAY as it is, or, when DISPLAY is unset, with a
#       private Xvfb started for it and stopped (by its process id) after.
#   with-display.sh --start FILE
#       Starts a private Xvfb that outlives this call; FILE records it.
#   with-display.sh --from FILE COMMAND [ARGS...]
#       Runs COMMAND on the display FILE records while that Xvfb runs, or
#       else as without --from.
#   with-display.sh --stop FILE
#       Stops the Xvfb FILE records.
#
# Wine programs of one prefix that run at the same time must share one
# display: Wine keeps the X window ids of every process in the prefix's
# server, and a process on another display trips over them (BadWindow).
#
# Display numbers are tried from CADCLEAN_XVFB_FIRST (default 200) on.
set -euo pipefail

first=${CADCLEAN_XVFB_FIRST:-200}
xvfb_pid=
xvfb_display=

# Starts Xvfb on the first free display number; sets xvfb_pid and
# xvfb_display. Xvfb takes its display's lock file atomically, so of two
# starts after the same number one fails and moves on; -displayfd tells
# when it is ready.
start_xvfb() {
  local work number tick
  work=$(mktemp -d "${TMPDIR:-/tmp}/with-display.XXXXXX")
  for ((number = first; number < first + 100; number++)); do
    [ -e "/tmp/.X$number-lock" ] && continue
    setsid Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp -displayfd 3 \
      </dev/null 3>"$work/ready" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for ((tick = 0; tick < 100; tick++)); do
      [ -s "$work/ready" ] && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.05
    done
    if [ -s "$work/ready" ]; then
      xvfb_display=":$number"
      rm -rf "$work"
      return 0
    fi
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
  done
  rm -rf "$work"
  echo "with-display: no free X display from :$first on" >&2
  return 1
}

# True when FILE names an Xvfb that still runs; sets xvfb_display and
# xvfb_pid from it.
read_record() {
  [ -f "$1" ] || return 1
  read -r xvfb_display xvfb_pid <"$1" || return 1
  [ -n "$xvfb_pid" ] && [ "$(cat "/proc/$xvfb_pid/comm" 2>/dev/null)" = Xvfb ]
}

run_with_own_display() {
  if [ -n "${DISPLAY:-}" ]; then
    exec "$@"
  fi
  start_xvfb
  trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
  set +e
  DISPLAY=$xvfb_display "$@"
  local code=$?
  set -e
  exit $code
}

case "${1:-}" in
  --start)
    record=$2
    start_xvfb
    echo "$xvfb_display $xvfb_pid" >"$record"
    echo "with-display: Xvfb $xvfb_display (process $xvfb_pid)"
    ;;
  --stop)
    record=$2
    if read_record "$record"; then
      kill "$xvfb_pid" 2>/dev/null || true
    fi
    rm -f "$record"
    ;;
  --from)
    record=$2
    shift 2
    if read_record "$record"; then
      DISPLAY=$xvfb_display exec "$@"
    fi
    run_with_own_display "$@"
    ;;
  *)
    run_with_own_display "$@"
    ;;
esac
