#!/usr/bin/env bash
# Pictures a window under a virtual X display and writes a PNG, so that a
# person can look at a window without a desktop.
#
#   scripts/screenshot.sh OUTPUT.png [PROGRAM [ARGUMENTS...]]
#
# Without a program the window demo of the GUI layer is built and shown.
# JUV_BUILD_DIR names the build folder (default: build), JUV_SCREEN the
# screen size (default 1024x720), JUV_SCREENSHOT_DELAY the seconds to wait
# for the window (default 3), JUV_WINDOW_TITLE the title of the one window
# to picture (default: the whole screen), JUV_SCREENSHOT_KEYS keys typed into
# the program before the picture, as xdotool names them ("alt+d", "Return").
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 OUTPUT.png [PROGRAM [ARGUMENTS...]]" >&2
  exit 2
fi
out=$1
shift
root=$(cd "$(dirname "$0")/.." && pwd)
build=${JUV_BUILD_DIR:-$root/build}
screen=${JUV_SCREEN:-1024x720}

if [ $# -eq 0 ]; then
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja >/dev/null
  fi
  cmake --build "$build" --target plat_gui_demo >/dev/null
  set -- "$build/platform/gui/plat_gui_demo"
fi

# The first free display number from 90 on.
display=
for n in $(seq 90 189); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
    display=":$n"
    break
  fi
done
if [ -z "$display" ]; then
  echo "$0: no free X display" >&2
  exit 1
fi

xvfb_pid=
program_pid=
wm_pid=
wm_home=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  [ -n "$wm_home" ] && rm -rf "$wm_home" || true
}
trap cleanup EXIT

Xvfb "$display" -screen 0 "${screen}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
  xdpyinfo -display "$display" >/dev/null 2>&1 && break
  sleep 0.1
done

# A window manager draws title bars and frames, as the user's desktop would.
# Its theme loses the resize handle along each window's foot: with its two
# grips it reads as half a scroll bar of the window, which the usual
# desktops do not draw.
if command -v openbox >/dev/null 2>&1; then
  wm_args=()
  theme=/usr/share/themes/Clearlooks/openbox-3/themerc
  if [ -f "$theme" ] && [ -f /etc/xdg/openbox/rc.xml ]; then
    wm_home=$(mktemp -d)
    mkdir -p "$wm_home/themes/JuvShot/openbox-3"
    sed 's/^window\.handle\.width:.*/window.handle.width: 0/' "$theme" \
      >"$wm_home/themes/JuvShot/openbox-3/themerc"
    sed 's|<name>Clearlooks</name>|<name>JuvShot</name>|' /etc/xdg/openbox/rc.xml >"$wm_home/rc.xml"
    wm_args=(--config-file "$wm_home/rc.xml")
  fi
  DISPLAY="$display" XDG_DATA_DIRS="${wm_home:+$wm_home:}/usr/local/share:/usr/share" \
    openbox "${wm_args[@]}" >/dev/null 2>&1 &
  wm_pid=$!
  sleep 0.5
fi

DISPLAY="$display" QT_QPA_PLATFORM=xcb "$@" &
program_pid=$!
sleep "${JUV_SCREENSHOT_DELAY:-3}"
if ! kill -0 "$program_pid" 2>/dev/null; then
  echo "$0: the program ended before the picture was taken" >&2
  exit 1
fi
if [ -n "${JUV_SCREENSHOT_KEYS:-}" ]; then
  # shellcheck disable=SC2086  # one word per key
  DISPLAY="$display" xdotool key --delay 500 $JUV_SCREENSHOT_KEYS
  sleep 1
fi
mkdir -p "$(dirname "$out")"
target=root
if [ -n "${JUV_WINDOW_TITLE:-}" ]; then
  target=$(xwininfo -display "$display" -name "$JUV_WINDOW_TITLE" | awk '/Window id:/ {print $4}')
  if [ -z "$target" ]; then
    echo "$0: no window titled '$JUV_WINDOW_TITLE'" >&2
    exit 1
  fi
fi
import -display "$display" -window "$target" "$out"
echo "$out"
