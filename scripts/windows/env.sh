# Settings shared by the scripts of the Windows build; sourced, never run.

# The libraries cross-built for Windows from Debian's sources (Qt, libcurl, libcrypto,
# GoogleTest, cpp-httplib's header): one folder outside every build tree and every clone, so
# a fresh clone finds them built: the machine's cache for root (where apt's own user can
# download into it), the user's otherwise. VORNA_WINDOWS_DEPS chooses another.
if [ "$(id -u)" -eq 0 ]; then
  vorna_windows_deps=${VORNA_WINDOWS_DEPS:-/var/cache/vorna-windows-deps}
else
  vorna_windows_deps=${VORNA_WINDOWS_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/vorna-windows-deps}
fi

# The mingw-w64 C and C++ runtime DLLs that the programs linked against Qt share with it.
vorna_mingw_runtime_dirs=(/usr/lib/gcc/x86_64-w64-mingw32/12-posix /usr/x86_64-w64-mingw32/lib)
vorna_mingw_runtime_dlls=(libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)

# Wine keeps everything in the prefix given, says nothing of its internals, never offers to
# download Mono or Gecko, and writes no menu entries or file associations outside the prefix.
# vorna_wine_env PREFIX
vorna_wine_env() {
  export WINEPREFIX=$1 WINEARCH=win64 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="
}

# Every Wine program of a prefix talks to one server; ending it on every way out leaves
# nothing holding a pipe of ours.
vorna_stop_wineserver() {
  timeout 30 wineserver -k >/dev/null 2>&1 || true
  timeout 30 wineserver -w >/dev/null 2>&1 || true
}

# A Windows path for a path of this machine: Wine shows the root as drive Z:.
vorna_windows_path() {
  printf 'Z:%s' "${1//\//\\}"
}

# The Qt DLLs and the mingw-w64 runtime for programs run from the build tree, and Qt's plugins.
vorna_wine_find_libraries() {
  local dirs=("$vorna_windows_deps/qt/bin" "${vorna_mingw_runtime_dirs[@]}") path="" d
  for d in "${dirs[@]}"; do path+="${path:+;}$(vorna_windows_path "$d")"; done
  export WINEPATH=$path
  export QT_PLUGIN_PATH
  QT_PLUGIN_PATH=$(vorna_windows_path "$vorna_windows_deps/qt/plugins")
}

# vorna_make_wine_prefix PREFIX LIMIT: a new prefix (about 10 s and 700 MB) in which Chinese
# shows wherever Wine draws text itself (the tray's tool tip, the installer's dialogs): its
# usual faces, which have no Han characters, are replaced by Noto Sans CJK SC.
vorna_make_wine_prefix() {
  local prefix=$1 limit=$2 face
  rm -rf "$prefix"
  mkdir -p "$(dirname "$prefix")"
  vorna_wine_env "$prefix"
  timeout "$limit" wineboot --init </dev/null >/dev/null 2>&1
  for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Segoe UI" "Microsoft Sans Serif" SimSun \
    "Microsoft YaHei"; do
    timeout "$limit" wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" \
      /d "Noto Sans CJK SC" /f </dev/null >/dev/null 2>&1
  done
  # A crash ends the program with Wine's backtrace instead of waiting on a dialog.
  timeout "$limit" wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD \
    /d 0 /f </dev/null >/dev/null 2>&1
  timeout "$limit" wineserver -w
}
