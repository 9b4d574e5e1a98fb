#!/usr/bin/env bash
# installed_program.sh SETUP ZT_SIM ARTIFACT_DIR [UPDATE_KEY]
#
# The Windows installer and the installed program under Wine, as a user meets them. Runs in
# the Wine prefix and on the display scripts/test-windows made (WINEPREFIX, DISPLAY):
#   1. SETUP /S installs silently for this user: files, Start-menu entry, uninstall entry;
#   2. the Start-menu entry starts VORNA, which lists zt-sim's networks (the service's token and
#      port in C:\ProgramData\ZeroTier\One, as the Windows service keeps them);
#   3. through the windows, with real mouse and key events: a join, a permission, a leave, the
#      Info window (Control+I) and its report copied to the clipboard;
#   4. with UPDATE_KEY (the private key the program trusts): "检查升级" fetches a signed update
#      from a local server, the old executable becomes vorna.exe.bk, the new one takes its place
#      and starts;
#   5. a quit from the tray menu, and VORNA's log checked for all of it, in order;
#   6. SETUP refuses to upgrade while VORNA runs, then upgrades the install, keeping the log;
#   7. the uninstaller removes the install and its entries.
# Screenshots land in ARTIFACT_DIR (windows-*.png).
set -euo pipefail
setup=$1
sim=$2
artifacts=$3
update_key=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/windows/env.sh"
: "${WINEPREFIX:?}" "${DISPLAY:?}"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/vorna-windows-e2e.XXXXXX")
sim_pid=
server_pid=
cleanup() {
  [ -n "$sim_pid" ] && kill -TERM "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

# Wine names the profile folder after the account (USER is not set everywhere, e.g. under CI).
user_home=$WINEPREFIX/drive_c/users/${USER:-$(id -un)}
install_dir=$user_home/AppData/Local/Programs/VORNA
shortcut=$user_home/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/VORNA.lnk
log=$user_home/AppData/Local/VORNA/logs/log.log
service_home=$WINEPREFIX/drive_c/ProgramData/ZeroTier/One
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\VORNA'

fail() {
  echo "FAIL: $*" >&2
  if [ -f "$log" ]; then
    echo "--- VORNA's log" >&2
    tail -40 "$log" >&2
  fi
  import -window root "$artifacts/windows-failure.png" 2>/dev/null || true
  exit 1
}
wine_run() { timeout 120 wine "$@" </dev/null; }
shot() { import -window root "$artifacts/windows-$1.png" || fail "no screenshot $1"; }
# waitFor TEXT COUNT SECONDS: the log holds TEXT at least COUNT times.
waitFor() {
  for _ in $(seq $(($3 * 10))); do
    [ -f "$log" ] && [ "$(grep -cF -- "$1" "$log")" -ge "$2" ] && return 0
    sleep 0.1
  done
  return 1
}
# waitForWindow NAME SECONDS: the id of the X window Wine made for a window of that title.
waitForWindow() {
  local id
  for _ in $(seq $(($2 * 10))); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
# origin WINDOW-ID: the window's content corner on the screen, "X Y".
origin() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    END {print x, y}'
}
# clickAt WINDOW-ID DX DY: a left click at that point of the window's content.
clickAt() {
  local x y
  read -r x y < <(origin "$1")
  xdotool mousemove $((x + $2)) $((y + $3)) click 1
}
# api PATH: the simulated service's answer.
api() {
  python3 -c 'import sys, urllib.request
print(urllib.request.urlopen(sys.argv[1]).read().decode())' \
    "http://127.0.0.1:$(cat "$tmp/home/zerotier-one.port")$1?auth=$(cat "$tmp/home/authtoken.secret")"
}
vornaRuns() { wine_run tasklist 2>/dev/null | grep -qi '^vorna.exe'; }

# --- 1. the silent install ------------------------------------------------------------------
wine_run "$setup" /S || fail "the silent install ended with $?"
for file in vorna.exe qt.conf Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll Qt6Network.dll \
  libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll plugins/platforms/qwindows.dll \
  plugins/styles/qwindowsvistastyle.dll uninstall.exe; do
  [ -f "$install_dir/$file" ] || fail "the install lacks $file"
done
[ -f "$shortcut" ] || fail "no Start-menu entry"
wine_run reg query "$uninstall_key" /v UninstallString >/dev/null 2>&1 ||
  fail "no uninstall entry in the user's registry"
echo "-- installed into $install_dir"

# --- 2. started from the Start menu against zt-sim ------------------------------------------
"$sim" --home "$tmp/home" --networks 2 --names "研发测试网络,lab" >"$tmp/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do grep -q listening "$tmp/sim.log" && break; sleep 0.1; done
grep -q listening "$tmp/sim.log" || fail "zt-sim did not start: $(cat "$tmp/sim.log")"
mkdir -p "$service_home"
cp "$tmp/home/authtoken.secret" "$tmp/home/zerotier-one.port" "$service_home/"

# The download servers of "检查升级": a planet equal to the service's (nothing to replace) and,
# with a key, a signed update: the installed executable with a mark appended, so that the new
# file differs from the old one and still runs.
mkdir -p "$tmp/www/tmp/file"
cp "$tmp/home/planet" "$tmp/www/planet" 2>/dev/null || printf 'planet' >"$tmp/www/planet"
if [ -n "$update_key" ]; then
  update=$tmp/www/tmp/file/mirel.exe.v0.2.2_to_Lastest
  { cat "$install_dir/vorna.exe"; printf 'VORNA-TEST-UPDATE'; } >"$update"
  bash "$here/../../scripts/sign-update" sign "$update_key" "$update" >/dev/null
fi
python3 -m http.server --bind 127.0.0.1 --directory "$tmp/www" 0 >"$tmp/www.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do grep -q "port" "$tmp/www.log" && break; sleep 0.1; done
www_port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$tmp/www.log" | head -n 1)
[ -n "$www_port" ] || fail "the download server did not start: $(cat "$tmp/www.log")"
export VORNA_PLANET_URL=http://127.0.0.1:$www_port/planet
export VORNA_UPDATE_BASE_URL=http://127.0.0.1:$www_port
# The program in its Chinese texts, whatever the machine's language.
export VORNA_LANG=zh

wine_run start "$(wine_run winepath -w "$shortcut" 2>/dev/null)" ||
  fail "the Start-menu entry did not start"
waitFor "update = " 2 60 || fail "no two refresh cycles after the start from the Start menu"
main=$(waitForWindow "VORNA v0.2.2" 30) || fail "no main window"
sleep 1
shot started

# --- 3. join, a permission, leave, the Info window ------------------------------------------
clickAt "$main" 140 19
xdotool type --delay 20 "0123456789abcdef"
clickAt "$main" 140 50
for _ in $(seq 100); do api /network | grep -q '"id":"0123456789abcdef"' && break; sleep 0.1; done
api /network | grep -q '"id":"0123456789abcdef"' || fail "the join did not reach the service"
waitFor "update = " 5 30 || fail "refresh stopped after the join"
shot joined
echo "-- joined 0123456789abcdef"
