#!/usr/bin/env bash
# Runs a command with an X display. With DISPLAY set it is used as it is;
# otherwise a private Xvfb is started on the first free display number from
# CADCLEAN_XVFB_FIRST (default 200) on, and stopped again by its process id
# when the command ends.
#
#   with-display.sh COMMAND [ARGS...]
set -euo pipefail
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi

first=${CADCLEAN_XVFB_FIRST:-200}
work=$(mktemp -d "${TMPDIR:-/tmp}/with-display.XXXXXX")
xvfb_pid=
stop_display() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop_display EXIT

# Xvfb takes its display's lock file atomically, so of two runs after the
# same number one fails and moves on. -displayfd reports readiness.
for ((number = first; number < first + 100; number++)); do
  [ -e "/tmp/.X$number-lock" ] && continue
  rm -f "$work/ready"
  Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp -displayfd 3 \
    3>"$work/ready" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for ((tick = 0; tick < 100; tick++)); do
    [ -s "$work/ready" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -s "$work/ready" ]; then
    export DISPLAY=":$number"
    break
  fi
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
done
if [ -z "${DISPLAY:-}" ]; then
  echo "with-display: no free X display from :$first on" >&2
  exit 1
fi

set +e
"$@"
code=$?
set -e
exit $code
