#!/usr/bin/env bash
# vorna_e2e.sh VORNA ZT_SIM ARTIFACT_DIR
#
# Starts the simulated service and VORNA on a virtual 1920x1080 display, waits for the start-up
# lines and refresh cycles in VORNA's log, starts it a second time (which hands over to the
# running copy and ends), checks where the main window sits, joins a network
# through the window with real key and mouse events, opens the control window and checks its
# place, keeps a screenshot, then ends VORNA with SIGTERM and checks that it shut down in order
# with exit code 0.
set -euo pipefail
vorna=$1
sim=$2
artifacts=$3

tmp=$(mktemp -d "${TMPDIR:-/tmp}/vorna-e2e.XXXXXX")
sim_pid=
cleanup() {
  [ -n "$sim_pid" ] && kill -TERM "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

. "$(dirname "$0")/../support/e2e_log.sh"
fail() {
  e2e_report_failure "$tmp/work/logs/log.log" "$tmp/vorna.out" "$@"
  exit 1
}

mkdir -p "$tmp/work" "$tmp/bin" "$tmp/data/ZeroTier"
# A runtime folder of this test's own: the one-copy lock of another test or of the user's own
# VORNA is not this one's.
mkdir -m 700 "$tmp/runtime"
"$sim" --home "$tmp/home" --networks 2 --names "研发测试网络,lab" >"$tmp/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do grep -q listening "$tmp/sim.log" && break; sleep 0.1; done
grep -q listening "$tmp/sim.log" || fail "zt-sim did not start: $(cat "$tmp/sim.log")"

# The service's state query answers "running".
cat >"$tmp/bin/systemctl" <<'SH'
#!/bin/sh
case "$1" in is-active) echo active ;; show) echo loaded ;; *) exit 0 ;; esac
SH
chmod +x "$tmp/bin/systemctl"
printf '{"a84ac5c10a5c2f0e":{"id":"a84ac5c10a5c2f0e","name":"cafe","settings":""}}' \
  >"$tmp/data/ZeroTier/saved_networks.json"

cat >"$tmp/session.sh" <<'SH'
#!/usr/bin/env bash
# Runs inside xvfb-run: VORNA, the checks that need the display, the screenshot, SIGTERM.
set -uo pipefail
cd "$E2E_TMP/work"
"$E2E_VORNA" >"$E2E_TMP/vorna.out" 2>&1 &
pid=$!
log=logs/log.log
waitFor() {  # waitFor TEXT COUNT SECONDS
  for _ in $(seq $(($3 * 10))); do
    [ "$(grep -cF -- "$1" "$log" 2>/dev/null)" -ge "$2" ] && return 0
    kill -0 $pid 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
status=0
waitFor "update = " 2 30 || { echo "no two refresh cycles" >&2; status=1; }

# Started again in the same session: the running copy shows its window, the new one ends at
# once with exit code 0 (timeout only keeps a wrong second copy from running on).
second=0
timeout 120 "$E2E_VORNA" >"$E2E_TMP/second.out" 2>&1 || second=$?
[ $second -eq 0 ] || { echo "the second start ended with $second" >&2; status=1; }
waitFor "another start: main window shown" 1 15 ||
  { echo "the running copy was not asked to show its window" >&2; status=1; }
[ "$(grep -c "already running for this user and display" "$log")" -eq 1 ] ||
  { echo "the second start did not log its one line" >&2; status=1; }

# The main window's content area starts at (1920 - 280, 1080 - 640).
geometry=$(xwininfo -name "VORNA v0.2.2" 2>/dev/null |
  awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width/ {w=$NF} /Height/ {h=$NF} END {print x, y, w, h}')
[ "$geometry" = "1640 440 280 320" ] || { echo "main window at [$geometry]" >&2; status=1; }

# Join a network by typing its id into the entry and tapping the join button.
xdotool mousemove 1780 459 click 1
xdotool type --delay 10 "0123456789abcdef"
xdotool mousemove 1780 490 click 1
waitFor "update = " 5 30 || { echo "refresh stopped after the join" >&2; status=1; }

# The second connected button (the list is in the service's order: by id) opens the control
# window beside the main window: content at (1640 - 295, 440), titled with the network's name.
xdotool mousemove 1780 560 click 1
waitFor "networkWS.showConnect()" 1 15 || { echo "control window not opened" >&2; status=1; }
sleep 0.5
place() {
  xwininfo -name "$1" 2>/dev/null |
    awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}'
}
[ "$(place "研发测试网络")" = "1345 440" ] ||
  { echo "control window at [$(place "研发测试网络")]" >&2; status=1; }
# It grows to fit its texts, yet ends left of the main window.
width=$(xwininfo -name "研发测试网络" 2>/dev/null | awk '/Width/ {print $NF}')
[ -n "$width" ] && [ $((1345 + width)) -le 1640 ] ||
  { echo "control window [$width] wide reaches the main window" >&2; status=1; }

import -window root "$E2E_ARTIFACTS/vorna-e2e-screen.png" || { echo "no screenshot" >&2; status=1; }

kill -TERM $pid
wait $pid
code=$?
[ $code -eq 0 ] || { echo "vorna ended with $code" >&2; status=1; }
exit $status
SH

export E2E_TMP=$tmp E2E_VORNA=$vorna E2E_ARTIFACTS=$artifacts
export VORNA_SERVICE_HOME=$tmp/home XDG_DATA_HOME=$tmp/data PATH="$tmp/bin:$PATH"
# The program in its Chinese texts, whatever the machine's language.
export VORNA_LANG=zh
export XDG_RUNTIME_DIR=$tmp/runtime
unset APPDATA
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash "$tmp/session.sh" ||
  fail "session on the virtual display failed"

log=$tmp/work/logs/log.log
# Each expected message starts a log message, in this order (others may come between).
expectInOrder() {
  local missing
  missing=$(e2e_missing_in_order "$log" "$@") || fail "log lacks \"$missing\" (in order)"
}
expectInOrder "InitLogger()" "init()" "QT_SCALE_FACTOR=1" "main()" \
  "saveId->nName[        cafe]" "ztCtrl_Update()" "[: 4 RUNNING]" "update = " \
  "Refresh(textBox) " "update = " "another start: main window shown" \
  "already running for this user and display" "false" "update = " "networkWS.showConnect()" \
  "main().end" "unInit()"
[ "$(tail -1 "$log" | cut -f4-)" = "unInit()" ] || fail "unInit() is not the last line"
# The second start neither started up nor cleared the running copy's log.
[ "$(grep -c "InitLogger()" "$log")" -eq 1 ] || fail "more than one start-up in the log"
grep -q "current version: v0.2.2" "$tmp/vorna.out" || fail "no banner on the console"
# The join reached the service: the network is a member now.
members=$(python3 -c 'import sys, urllib.request
print(urllib.request.urlopen(sys.argv[1]).read().decode())' \
  "http://127.0.0.1:$(cat "$tmp/home/zerotier-one.port")/network?auth=$(cat "$tmp/home/authtoken.secret")")
grep -q '"id":"0123456789abcdef"' <<<"$members" ||
  fail "the joined network is not a member of the simulated service"
# The simulator ends cleanly on SIGTERM too (under a sanitizer, a report makes its exit code
# non-zero).
kill -TERM "$sim_pid"
sim_code=0
wait "$sim_pid" || sim_code=$?
sim_pid=
[ $sim_code -eq 0 ] || fail "zt-sim ended with $sim_code: $(tail -60 "$tmp/sim.log")"
echo "PASS: start-up, refresh cycles, join, window place, SIGTERM shutdown; screenshot $artifacts/vorna-e2e-screen.png"
