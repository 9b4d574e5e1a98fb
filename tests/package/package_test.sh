#!/usr/bin/env bash
# package_test.sh BUILD_DIR ZT_SIM
#
# Checks the .deb that `cmake --build BUILD_DIR --target package` made: its control fields, its
# exact file list, no maintainer scripts, no error from lintian, the desktop entry and the
# AppStream data through their validators. Then it unpacks the package into a temporary folder
# and runs the unpacked program, offscreen, from a working directory it must leave alone, against
# the simulated service until its first refresh, and checks that the log went to the user's
# state folder.
set -euo pipefail
build=$(cd "$1" && pwd)
sim=$2

tmp=$(mktemp -d "${TMPDIR:-/tmp}/vorna-package.XXXXXX")
sim_pid=
vorna_pid=
cleanup() {
  [ -n "$vorna_pid" ] && kill -KILL "$vorna_pid" 2>/dev/null
  [ -n "$sim_pid" ] && kill -TERM "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
version=$(cache CMAKE_PROJECT_VERSION)
id=$(cache VORNA_APP_ID)
debs=("$build"/vorna_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "not exactly one package in $build: ${debs[*]}"
deb=${debs[0]}
[ "$(basename "$deb")" = "vorna_${version}_$(dpkg --print-architecture).deb" ] ||
  fail "package named $(basename "$deb")"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vorna ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Recommends)" = "pkexec | policykit-1" ] || fail "Recommends: $(field Recommends)"
[ "$(field Section)" = net ] || fail "Section: $(field Section)"
depends=$(field Depends)
# Found from the binary by dpkg-shlibdeps, with versions: the libraries it links.
linked=(libc6 libqt6widgets6 libqt6gui6 libqt6core6 zlib1g)
if [ "$(cache VORNA_LOAD_NETWORK_LIBRARIES_AT_RUN_TIME)" = ON ]; then
  # libcurl and libcrypto are loaded by name when first needed: the binary does not list them,
  # the package names them itself.
  for library in 'libcurl4 (>= 7.85.0)' 'libssl3 (>= 3.0.0)'; do
    grep -Fq "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
  done
  [ "$(grep -o -E 'libcurl4|libssl3' <<<"$depends" | wc -l)" -eq 2 ] ||
    fail "Depends names libcurl4 or libssl3 twice: $depends"
else
  linked+=(libcurl4 libssl3)
fi
for library in "${linked[@]}"; do
  grep -Eq "(^|, )$library \(>= [^)]+\)" <<<"$depends" || fail "Depends lacks $library: $depends"
done
[ "$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -vx '\./' | sort | tr '\n' ' ')" = "./control ./md5sums " ] ||
  fail "control members: $(dpkg-deb --ctrl-tarfile "$deb" | tar -t | tr '\n' ' ')"

# The exact file list.
{
  echo ./usr/bin/vorna
  echo "./usr/share/applications/$id.desktop"
  for size in 16 22 24 32 48 64 128 256; do
    echo "./usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
  done
  echo "./usr/share/metainfo/$id.metainfo.xml"
  echo ./usr/share/man/man1/vorna.1.gz
  echo ./usr/share/doc/vorna/copyright
  echo ./usr/share/doc/vorna/changelog.gz
} | sort >"$tmp/expected-files"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort >"$tmp/files"
diff -u "$tmp/expected-files" "$tmp/files" >&2 || fail "file list differs (- expected, + packaged)"
dpkg-deb -c "$deb" | awk '{print $2}' | sort -u | grep -vqx root/root && fail "files not owned by root"

lintian --fail-on error --tag-display-limit 0 "$deb" >"$tmp/lintian" 2>&1 ||
  fail "lintian: $(cat "$tmp/lintian")"

mkdir "$tmp/root"
dpkg-deb -x "$deb" "$tmp/root"
desktop-file-validate "$tmp/root/usr/share/applications/$id.desktop" ||
  fail "desktop entry invalid"
appstreamcli validate --no-net --pedantic "$tmp/root/usr/share/metainfo/$id.metainfo.xml" \
  >"$tmp/appstream" 2>&1 || fail "metainfo invalid: $(cat "$tmp/appstream")"
if [ "$(cache VORNA_LOAD_NETWORK_LIBRARIES_AT_RUN_TIME)" = ON ] &&
  readelf -d "$tmp/root/usr/bin/vorna" | grep -Eq 'NEEDED.*\[lib(curl|crypto|ssl)\.'; then
  fail "the program links what it should load when needed: $(readelf -d "$tmp/root/usr/bin/vorna" | grep NEEDED)"
fi
if readelf -d "$tmp/root/usr/bin/vorna" | grep -Eq 'R(UN)?PATH'; then
  fail "the program carries a library path: $(readelf -d "$tmp/root/usr/bin/vorna" | grep -E 'R(UN)?PATH')"
fi

# The unpacked program, as a user who starts it from the menu: HOME as its working folder.
mkdir -p "$tmp/user" "$tmp/bin" "$tmp/data"
mkdir -m 700 "$tmp/runtime"
"$sim" --home "$tmp/service" --networks 1 >"$tmp/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do grep -q listening "$tmp/sim.log" && break; sleep 0.1; done
grep -q listening "$tmp/sim.log" || fail "zt-sim did not start: $(cat "$tmp/sim.log")"
printf '#!/bin/sh\ncase "$1" in is-active) echo active ;; show) echo loaded ;; esac\n' \
  >"$tmp/bin/systemctl"
chmod +x "$tmp/bin/systemctl"

log=$tmp/user/.local/state/vorna/logs/log.log
(
  cd "$tmp/user"
  env -u XDG_STATE_HOME -u APPDATA HOME="$tmp/user" XDG_DATA_HOME="$tmp/data" \
    XDG_RUNTIME_DIR="$tmp/runtime" VORNA_SERVICE_HOME="$tmp/service" PATH="$tmp/bin:$PATH" \
    QT_QPA_PLATFORM=offscreen "$tmp/root/usr/bin/vorna"
) >"$tmp/vorna.out" 2>&1 &
vorna_pid=$!
for _ in $(seq 600); do
  grep -q "update = " "$log" 2>/dev/null && break
  kill -0 "$vorna_pid" 2>/dev/null || break
  sleep 0.1
done
grep -q "update = " "$log" 2>/dev/null ||
  fail "no refresh in $log; output: $(tail -20 "$tmp/vorna.out")"
kill -TERM "$vorna_pid"
code=0
wait "$vorna_pid" || code=$?
vorna_pid=
[ $code -eq 0 ] || fail "vorna ended with $code"
[ ! -e "$tmp/user/logs" ] || fail "the installed program wrote ./logs into its working folder"
[ "$(stat -c %a "$tmp/user/.local/state/vorna")" = 700 ] || fail "state folder not private"

echo "PASS: package $(basename "$deb"): control fields, $(wc -l <"$tmp/files") files, lintian" \
  "($(grep -c '^W:' "$tmp/lintian" || true) warnings), desktop entry, metainfo, unpacked" \
  "program refreshed against zt-sim"
