#!/usr/bin/env bash
# The Windows runner under Wine on a virtual screen. Usage: smoke.sh WINDOWS_BUILD_DIR
# The Wine prefix is made once, beside the build (WINDOWS_BUILD_DIR/../wineprefix), and reused.
set -euo pipefail
build="$(cd "$1" && pwd)"
for f in tillora.exe data/app.so windowprobe.exe planted.dll; do
  [ -f "$build/$f" ] || { echo "missing $build/$f"; exit 1; }
done
wine=$(command -v wine || command -v wine64 || true)
[ -n "$wine" ] || { echo "wine is not installed"; exit 1; }

export WINEPREFIX="$build/../wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work="$(mktemp -d -t tillora-wine.XXXXXX)"
xvfb_pid=""
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

# A private virtual screen: Wine's windows must not land on anyone's display.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== making the Wine prefix (once)"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi

failures=0
checks=0
check() {  # check WHAT CONDITION...
  local what="$1"; shift
  checks=$((checks + 1))
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

# Wine's reg tool now and then fails while the machine is busy: each value is tried a few times, and a
# value that never took is a failed check rather than an ended script.
reg_set() {  # reg_set KEY NAME VALUE
  local try
  for try in 1 2 3 4 5; do
    "$wine" reg add "$1" /v "$2" /t REG_DWORD /d "$3" /f >/dev/null 2>&1 && return 0
    wineserver -w >/dev/null 2>&1 || true
    sleep 1
  done
  return 1
}
set_registry() {  # set_registry LIGHT DPI
  check "the registry takes AppsUseLightTheme=$1" \
    reg_set 'HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize' AppsUseLightTheme "$1"
  check "the registry takes LogPixels=$2" reg_set 'HKCU\Control Panel\Desktop' LogPixels "$2"
  wineserver -w >/dev/null 2>&1 || true
}

# run_case NAME EXE CWD: starts the program from CWD, lets the probe close its window; leaves
# $work/NAME.{exit,out,trace,probe}.
run_case() {
  local name="$1" exe="$2" cwd="$3"
  rm -f "$work/$name.trace"
  (cd "$cwd" || exit 1
   set +e
   VENDALIA_WIN32_TRACE="$(winepath -w "$work/$name.trace" 2>/dev/null)" \
     VENDALIA_PLANTED_MARK="$(winepath -w "$work/planted.mark" 2>/dev/null)" \
     timeout 120 "$wine" "$exe" --admin >"$work/$name.out" 2>&1
   echo $? >"$work/$name.exit") &
  local program=$!
  if [ "${4:-probe}" = probe ]; then
    timeout 120 "$wine" "$build/windowprobe.exe" 90 >"$work/$name.probe" 2>/dev/null || true
  fi
  wait "$program" || true
  touch "$work/$name.trace" "$work/$name.probe"
}
has() { grep -q -- "$2" "$work/$1"; }
lacks() { ! grep -q -- "$2" "$work/$1"; }
exit_is() { [ "$(cat "$work/$1.exit")" = "$2" ]; }

# A working folder with a planted app.so and planted system libraries.
planted="$work/planted"
mkdir -p "$planted/data"
cp "$build/planted.dll" "$planted/data/app.so"
for name in dwmapi shcore uxtheme version app; do cp "$build/planted.dll" "$planted/$name.dll"; done

echo "== dark mode, 96 DPI, started from a folder with planted libraries"
set_registry 0 96
run_case dark "$build/tillora.exe" "$planted"
check "the window is created hidden at 1280x720" has dark.trace "CreateWindowExW style=0xcf0000 visible=0 at 10,10 size 1280x720"
check "the dark title-bar attribute is set" has dark.trace "DwmSetWindowAttribute 20 1"
check "the window appears after the first frame" has dark.trace "ShowWindow 1"
check "the visible window is 1280x720" has dark.probe "visible 1280 720"
check "closing the window ends the program with 0" exit_is dark 0
check "no planted library was loaded" test ! -e "$work/planted.mark"

echo "== light mode, 120 DPI, started from the program's folder"
set_registry 1 120
run_case light "$build/tillora.exe" "$build"
check "the window is created at 1600x900" has light.trace "at 12,12 size 1600x900"
check "the light title-bar attribute is set" has light.trace "DwmSetWindowAttribute 20 0"
check "the visible window is 1600x900" has light.probe "visible 1600 900"
check "closing the window ends the program with 0" exit_is light 0
set_registry 0 96

echo "== without data\\app.so"
mkdir -p "$work/bare"
cp "$build/tillora.exe" "$work/bare/"
run_case bare "$work/bare/tillora.exe" "$planted" noprobe
check "the program ends with 1" exit_is bare 1
check "it says why on standard error" has bare.out "Failed to create view controller."
check "no window was shown" lacks bare.trace "ShowWindow"
check "no planted library was loaded" test ! -e "$work/planted.mark"

echo "== the executable"
objdump=$(command -v x86_64-w64-mingw32-objdump || command -v objdump)
"$objdump" -p "$build/tillora.exe" | awk '/DLL Name:/ {print tolower($3)}' >"$work/imports"
check "it imports no compiler runtime library (linked statically)" \
  bash -c "! grep -E 'libstdc|libgcc|libwinpthread' '$work/imports'"
check "it imports only system libraries" \
  bash -c "! grep -vxE 'advapi32.dll|dwmapi.dll|kernel32.dll|msvcrt.dll|ole32.dll|shcore.dll|shell32.dll|user32.dll|gdi32.dll' '$work/imports'"
# A text of the version block as it is stored there (UTF-16), as a grep -P pattern.
utf16() { printf '%s' "$1" | sed 's/[.]/\\./g; s/\\\?./&\\x00/g'; }
in_exe() { LC_ALL=C grep -qaP "$(utf16 "$1")" "$build/tillora.exe"; }
check "its version block names the product" in_exe "Vendalia POS"
check "its version block says 1.0.12" in_exe "1.0.12"
check "its version block names tillora.exe" in_exe "tillora.exe"

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
