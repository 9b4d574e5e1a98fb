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
#   5. VORNA's log checked for all of it, in order, and a quit from the tray menu;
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
# A killed server's exit status (143) is no failure of the run: under set -e it would be the
# script's own when it ends the list.
cleanup() {
  [ -n "$sim_pid" ] && kill -TERM "$sim_pid" 2>/dev/null && { wait "$sim_pid" 2>/dev/null || true; }
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && { wait "$server_pid" 2>/dev/null || true; }
  rm -rf "$tmp"
}
trap cleanup EXIT
rm -f "$artifacts"/windows-*.png

# Wine names the profile folder after the account (USER is not set everywhere, e.g. under CI).
user_home=$WINEPREFIX/drive_c/users/${USER:-$(id -un)}
install_dir=$user_home/AppData/Local/Programs/VORNA
shortcut=$user_home/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/VORNA.lnk
log=$user_home/AppData/Local/VORNA/logs/log.log
service_home=$WINEPREFIX/drive_c/ProgramData/ZeroTier/One
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\VORNA'

. "$here/../support/e2e_log.sh"
fail() {
  e2e_report_failure "$log" "$tmp/vorna.out" "$@"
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
cp "$install_dir/vorna.exe" "$tmp/installed-vorna.exe"
echo "-- installed into $install_dir"

# --- 2. started from the Start menu against zt-sim ------------------------------------------
"$sim" --home "$tmp/home" --networks 2 --names "研发测试网络,lab" >"$tmp/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do grep -qs listening "$tmp/sim.log" && break; sleep 0.1; done
grep -q listening "$tmp/sim.log" || fail "zt-sim did not start: $(cat "$tmp/sim.log")"
mkdir -p "$service_home"
cp "$tmp/home/authtoken.secret" "$tmp/home/zerotier-one.port" "$tmp/home/planet" \
  "$service_home/"

# The download servers of "检查升级": a planet equal to the service's (nothing to replace) and,
# with a key, a signed update: the installed executable with a mark appended, so that the new
# file differs from the old one and still runs.
mkdir -p "$tmp/www/tmp/file"
cp "$tmp/home/planet" "$tmp/www/planet"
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

# What VORNA and Wine print (a crash's backtrace, say) goes to start's output, kept here.
wine_run start "$(wine_run winepath -w "$shortcut" 2>/dev/null)" >"$tmp/vorna.out" 2>&1 ||
  fail "the Start-menu entry did not start"
waitFor "update = " 2 60 || fail "no two refresh cycles after the start from the Start menu"
main=$(waitForWindow "VORNA v0.2.2" 30) || fail "no main window"
sleep 1
shot started

# --- 3. join, a permission, leave, the Info window ------------------------------------------
# Places in the windows' content areas, as the windows lay them out.
entry=(140 19) join=(140 50) first_network=(140 85)
global_ips=(15 154) leave=(109 230)
check_update=(47 22) copy_report=(670 22)

clickAt "$main" "${entry[@]}"
xdotool type --delay 20 "0123456789abcdef"
clickAt "$main" "${join[@]}"
eventually() { for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done; return 1; }
isMember() { api /network | grep -q '"id":"0123456789abcdef"'; }
eventually isMember || fail "the join did not reach the service"
waitFor "update = " 5 30 || fail "refresh stopped after the join"
shot joined

# The joined network is listed first (by id) once the service calls it OK, which the tray
# tells; its button opens the control window.
waitFor "notification: net-abcdef: 正常" 1 30 || fail "the joined network never came up"
# Two more cycles: the list is settled before its button is tapped.
joined_cycles=$(grep -cF "update = " "$log")
waitFor "update = " $((joined_cycles + 2)) 15 || fail "refresh stopped after the join"
openControlWindow() {
  control=
  for _ in 1 2 3; do
    clickAt "$main" "${first_network[@]}"
    control=$(waitForWindow "net-abcdef" 5) && break
  done
  [ -n "$control" ] || fail "no control window for the joined network"
}
openControlWindow
sleep 0.5
clickAt "$control" "${global_ips[@]}"
allowsGlobal() { api /network/0123456789abcdef | grep -q '"allowGlobal":true'; }
eventually allowsGlobal || fail "the permission did not reach the service"
shot permission
# A permission change hides the control window; it is opened again for the leave.
hidden() { ! xdotool search --onlyvisible --name "^net-abcdef\$" >/dev/null 2>&1; }
eventually hidden || fail "the control window stayed after the permission change"
openControlWindow
sleep 1
clickAt "$control" "${leave[@]}"
left() { ! isMember; }
eventually left || fail "the leave did not reach the service"
waitFor '"0123456789abcdef":{"id":"0123456789abcdef","name":"net-abcdef"' 1 15 ||
  fail "the left network was not kept in the saved list"
echo "-- joined, allowed global IPs, left: as the service saw it"

clickAt "$main" 140 300
xdotool key ctrl+i
info=$(waitForWindow "Info" 15) || fail "Control+I opened no Info window"
sleep 1
clickAt "$info" "${copy_report[@]}"
sleep 1
report=$(timeout 10 xclip -o -selection clipboard 2>/dev/null) || true
grep -q "网络编号: 5f08f9c7b25466a9" <<<"$report" || fail "the copied report lacks the network: $report"
grep -q "本地信息" <<<"$report" || fail "the copied report lacks the local part"
shot info
echo "-- the Info window's report is on the clipboard"
expectInOrder() {
  local missing
  missing=$(e2e_missing_in_order "$log" "$@") || fail "the log lacks \"$missing\" (in order)"
}
expectInOrder "InitLogger()" "main()" "ztCtrl_Update()" "update = " "networkWS.showConnect()" \
  "networkWS.showConnect()" '{"0123456789abcdef":{"id":"0123456789abcdef"' \
  "快捷键.Ctrl_Alt_I->kInfo"
echo "-- the log holds the run in order"

# --- 4. the self-update swap on the installed files -----------------------------------------
if [ -n "$update_key" ]; then
  # The copy's notice may take the next click for its own end: the tap is repeated until the
  # planet check (first in the run) has logged its end.
  for _ in 1 2 3; do
    clickAt "$info" "${check_update[@]}"
    waitFor "planet为最新->不需要更新" 1 10 && break
  done
  waitFor "planet为最新->不需要更新" 1 1 || fail "\"检查升级\" did not check the planet"
  waitFor "App downloaded and moved successfully." 1 60 || fail "no update swap"
  # The restarted build starts a log of its own and removes the previous build's backup.
  restarted() { ! grep -qF "App downloaded and moved successfully." "$log" && waitFor "update = " 1 1; }
  for _ in $(seq 60); do restarted && break; sleep 1; done
  restarted || fail "the updated build did not start"
  cmp -s "$update" "$install_dir/vorna.exe" || fail "vorna.exe is not the update"
  noBackup() { [ ! -e "$install_dir/vorna.exe.bk" ]; }
  eventually noBackup || fail "the previous build's backup stayed"
  main=$(waitForWindow "VORNA v0.2.2" 30) || fail "no main window after the restart"
  waitFor "update = " 12 60 || fail "the updated build does not refresh"
  echo "-- self-update: vorna.exe replaced by the signed update, restarted, backup removed"
fi

# --- 5. quit from the tray ------------------------------------------------------------------
# quitFromTray: the tray icon (in Wine's system tray window) opens its menu with a left
# click; "Quit" ends VORNA, whose log then ends with unInit().
quitFromTray() {
  local tray menu x y height
  ended() { [ "$(tail -1 "$log" | cut -f4-)" = "unInit()" ]; }
  for _ in 1 2 3; do
    tray=$(waitForWindow "Wine System Tray" 15) || fail "no system tray window"
    read -r x y < <(origin "$tray")
    xdotool mousemove $((x + 10)) $((y + 9)) click 1
    menu=$(waitForWindow "vorna" 5) || continue
    sleep 0.3
    # "Quit" is the last item, below however many check items ("开机启动" on Windows too).
    height=$(xwininfo -id "$menu" | awk '/^ *Height:/ {print $NF}')
    clickAt "$menu" 45 $((height - 12))
    for _ in $(seq 100); do ended && return 0; sleep 0.2; done
  done
  fail "VORNA did not end after the tray's quit"
}
quitFromTray
shot quit
[ "$(tail -2 "$log" | cut -f4- | tr '\n' ' ')" = "main().end unInit() " ] ||
  fail "the log does not end with main().end and unInit()"
echo "-- quit from the tray"

# --- 6. the upgrade -------------------------------------------------------------------------
# While VORNA runs, the installer replaces nothing: it ends with code 2.
# Each start begins the log anew.
first_line=$(head -n 1 "$log")
wine "$install_dir/vorna.exe" >"$tmp/console.out" 2>&1 </dev/null &
vorna_pid=$!
startedAgain() { [ "$(head -n 1 "$log")" != "$first_line" ] && grep -qF "update = " "$log"; }
for _ in $(seq 600); do startedAgain && break; sleep 0.1; done
startedAgain || fail "the installed program did not start again"
code=0
wine_run "$setup" /S || code=$?
[ $code -eq 2 ] || fail "the installer over a running VORNA ended with $code, not 2"
[ -n "$update_key" ] && { cmp -s "$update" "$install_dir/vorna.exe" || fail "vorna.exe changed"; }
grep -q "current version: v0.2.2" "$tmp/console.out" ||
  fail "the banner did not reach the starter's output: $(head -c 300 "$tmp/console.out")"
quitFromTray
wait "$vorna_pid" || true
lines_before=$(wc -l <"$log")
wine_run "$setup" /S || fail "the upgrade ended with $?"
cmp -s "$install_dir/vorna.exe" "$tmp/installed-vorna.exe" ||
  fail "the upgrade did not put the installer's build in place"
[ -f "$install_dir/vorna.exe" ] && [ -f "$install_dir/plugins/platforms/qwindows.dll" ] ||
  fail "the upgrade lost files"
[ ! -e "$install_dir/vorna.exe.bk" ] || fail "the upgrade kept a self-update's backup"
[ "$(wc -l <"$log")" -ge "$lines_before" ] || fail "the upgrade touched the log"
[ -f "$shortcut" ] || fail "the upgrade lost the Start-menu entry"
echo "-- refused while running, then upgraded; the log kept"

# --- 7. the uninstall -----------------------------------------------------------------------
# The uninstaller runs from a copy of itself and returns at once: its end is awaited here.
wine_run "$install_dir/uninstall.exe" /S || fail "the uninstaller ended with $?"
gone() { [ ! -e "$install_dir" ]; }
for _ in $(seq 300); do gone && break; sleep 0.1; done
gone || fail "the uninstall left $(find "$install_dir" | head -5)"
[ ! -e "$shortcut" ] || fail "the uninstall left the Start-menu entry"
! wine_run reg query "$uninstall_key" >/dev/null 2>&1 || fail "the uninstall left its entry"
[ -f "$log" ] || fail "the uninstall removed the user's log"
echo "-- uninstalled; the user's log stays"

kill -TERM "$sim_pid"
wait "$sim_pid" || fail "zt-sim ended badly: $(tail -20 "$tmp/sim.log")"
sim_pid=
echo "PASS: install, Start-menu start, join, permission, leave, Info report copied," \
  "${update_key:+self-update swap, }tray quit, upgrade, uninstall; screenshots in $artifacts"
