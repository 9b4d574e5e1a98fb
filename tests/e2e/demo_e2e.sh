#!/usr/bin/env bash
# demo_e2e.sh VORNA ZT_SIM
#
# The demo of ./run --demo (scripts/run-vorna) on a display where the user already runs a
# VORNA: the demo's VORNA must start and refresh beside it instead of only raising the user's
# window and ending, and when the demo is ended (SIGTERM, as Ctrl+C) its temporary folder must be
# gone and the user's VORNA still running.
set -euo pipefail
vorna=$(realpath "$1")
sim=$(realpath "$2")
root=$(cd "$(dirname "$0")/../.." && pwd)

tmp=$(mktemp -d "${TMPDIR:-/tmp}/vorna-demo-e2e.XXXXXX")
xvfb_pid=
users_pid=
demo_pid=
cleanup() {
  [ -n "$demo_pid" ] && kill -TERM "$demo_pid" 2>/dev/null && wait "$demo_pid" 2>/dev/null
  [ -n "$users_pid" ] && kill -TERM "$users_pid" 2>/dev/null && wait "$users_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill -TERM "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for f in "$tmp"/demo.out "$tmp"/user/logs/log.log "$tmp"/demo-tmp/vorna-demo.*/work/logs/log.log; do
    [ -f "$f" ] && { echo "--- $f" >&2; tail -30 "$f" >&2; }
  done
  exit 1
}

# Xvfb takes a free display itself and names it once it listens: tests running beside this one
# start servers of their own at the same time.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$tmp/display")"
xdpyinfo >/dev/null 2>&1 || fail "Xvfb on $DISPLAY does not answer"

# The user's session: its runtime folder, and a VORNA already running in it (no service).
mkdir -m 700 "$tmp/runtime"
export XDG_RUNTIME_DIR=$tmp/runtime
mkdir -p "$tmp/user" "$tmp/demo-tmp"
(cd "$tmp/user" && VORNA_SERVICE_HOME=$tmp/no-service exec "$vorna") >"$tmp/user.out" 2>&1 &
users_pid=$!
for _ in $(seq 100); do grep -q "main()" "$tmp/user/logs/log.log" 2>/dev/null && break; sleep 0.1; done
grep -q "main()" "$tmp/user/logs/log.log" 2>/dev/null || fail "the user's VORNA did not start"
sleep 1  # it serves the one-copy check once its window is up

"$root/scripts/sign-update" keygen "$tmp/demo-key.pem" >/dev/null
TMPDIR=$tmp/demo-tmp setsid "$root/scripts/run-vorna" --demo "$tmp/demo-key.pem" "$vorna" "$sim" \
  >"$tmp/demo.out" 2>&1 </dev/null &
demo_pid=$!

demo_log=
for _ in $(seq 300); do
  for f in "$tmp"/demo-tmp/vorna-demo.*/work/logs/log.log; do
    [ -f "$f" ] && grep -q "update = " "$f" && demo_log=$f
  done
  [ -n "$demo_log" ] && break
  kill -0 "$demo_pid" 2>/dev/null || fail "the demo ended by itself"
  sleep 0.1
done
[ -n "$demo_log" ] || fail "the demo's VORNA did not refresh"
grep -q "already running for this user and display" "$demo_log" &&
  fail "the demo's VORNA handed over to the user's"
grep -q "the demo's own" "$tmp/demo.out" || fail "the demo did not say its VORNA is its own"
grep -q "another start: main window shown" "$tmp/user/logs/log.log" &&
  fail "the user's VORNA was asked to show its window"

kill -TERM "$demo_pid"
wait "$demo_pid" 2>/dev/null || true
demo_pid=
left=$(find "$tmp/demo-tmp" -mindepth 1 -maxdepth 1)
[ -z "$left" ] || fail "the demo left behind: $left"
kill -0 "$users_pid" 2>/dev/null || fail "the user's VORNA ended with the demo"
echo "demo e2e: the demo ran its own VORNA beside the user's and removed its folder"
