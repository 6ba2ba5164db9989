#!/usr/bin/env bash
# Installs the game into a temporary prefix, checks the menu entry, the
# metainfo and the manual page with their checkers, and starts the game
# through its menu entry (dex) under Xvfb from / and from the home folder:
# each time the high-score table must appear in the player's own folder.
# From /, F12 must put a screenshot in the home folder (there is no
# ~/.config/user-dirs.dirs). Then starts it from a terminal in a folder of
# its own, where it must keep the table, and there F10 must say in the
# window's title whether the sound is muted, the window must offer its icon
# in every size, and leaving the window must pause it and SIGTERM then end
# it. Last, scripts/play.sh without sudo and with a package missing must say
# which. As root, the player is "nobody" with a home folder made here.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --package
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" >/dev/null
work="$(mktemp -d)"
chmod 755 "$work"
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
prefix="$work/prefix"
cmake --install build/release --prefix "$prefix" >/dev/null
entry="$prefix/share/applications/zq.desktop"

echo "desktop-file-validate:"
desktop-file-validate "$entry" && echo "  no complaints"
echo "appstreamcli validate:"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.example.zq.metainfo.xml" |
  sed 's/^/  /'
echo "mandoc -T lint:"
gzip -dc "$prefix/share/man/man6/zq.6.gz" | mandoc -T lint -W warning && echo "  no complaints"

home="$work/home"
mkdir -p "$home"
as_player=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$home"
  as_player=(runuser -u nobody --)
fi
# A display of its own: Xvfb picks a free number and says which.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
display=":$(cat "$work/display")"

# The title of the window `window` once it has settled after a key.
title_after() {
  local window="$1" key="$2"
  DISPLAY="$display" xdotool windowfocus --sync "$window" key "$key"
  sleep 0.5
  DISPLAY="$display" xdotool getwindowname "$window"
}

# F10 says in the title whether the sound is muted, or that there is none.
check_mute() {
  local window="$1" first second
  first="$(title_after "$window" F10)"
  second="$(title_after "$window" F10)"
  if grep -q "no sound, playing silently" "$work/out"; then
    [ "$first/$second" = "zq - no sound device/zq - no sound device" ]
  else
    [ "$first/$second" = "zq - muted/zq - sound on" ]
  fi || { echo "  FAILED: F10 twice titled the window '$first', then '$second'" >&2; exit 1; }
  echo "  F10 twice: '$first', then '$second'"
}

# F12 with no pictures folder set up puts the shot in the home folder, and
# the title names it.
check_shot() {
  local window="$1" title="" shot
  DISPLAY="$display" xdotool windowfocus --sync "$window" key F12
  # The game takes it with its next input, a moment later in the start-up.
  for _ in $(seq 50); do
    title="$(DISPLAY="$display" xdotool getwindowname "$window")"
    [ "$title" != zq ] && break
    sleep 0.1
  done
  shot="$(ls "$home"/zq-*.png 2>/dev/null | head -1)" || true
  if [ -z "$shot" ] || [ "$title" != "zq - screenshot $shot" ]; then
    echo "  FAILED: F12 titled the window '$title', and made '${shot:-no picture}' in $home" >&2
    exit 1
  fi
  echo "  F12: '$title'"
  rm -f "$home"/zq-*.png
}

# Away from the window the game pauses, and says so.
check_pause() {
  local window="$1" title
  DISPLAY="$display" xdotool windowfocus --sync "$window"
  sleep 0.3
  DISPLAY="$display" xdotool windowfocus "$(DISPLAY="$display" xwininfo -root | awk '/Window id/ {print $4}')"
  sleep 0.5
  title="$(DISPLAY="$display" xdotool getwindowname "$window")"
  [ "$title" = "zq - paused" ] || { echo "  FAILED: left, the window is titled '$title'" >&2; exit 1; }
  echo "  left, the window is titled '$title'"
}

# The window offers the window manager its icon in every size it has.
check_icons() {
  local sizes
  sizes="$(DISPLAY="$display" xprop -id "$1" _NET_WM_ICON |
    sed -n 's/^.*Icon (\([0-9]*\) x \([0-9]*\)):$/\1x\2/p' | tr '\n' ' ')"
  [ "$sizes" = "16x16 24x24 32x32 48x48 64x64 128x128 " ] ||
    { echo "  FAILED: the window's icon comes in the sizes '$sizes'" >&2; exit 1; }
  echo "  the window's icon in the sizes $sizes"
}

# Starts the game in `folder` by `how` and waits for its table in `table`;
# then `check` (functions given the window, or -) look at its window.
start() {
  local folder="$1" table="$2" check="$3"
  shift 3
  (cd "$folder" && "${as_player[@]}" env -i HOME="$home" PATH="$prefix/bin:/usr/bin:/bin" \
    DISPLAY="$display" "$@" >"$work/out" 2>&1) &
  local launcher=$!
  for _ in $(seq 100); do
    [ -f "$table" ] && break
    sleep 0.1
  done
  # The game on this display, ended by its own process id.
  local window="" pid=""
  for _ in $(seq 50); do
    window="$(DISPLAY="$display" xdotool search --name '^zq' 2>/dev/null | head -1)" || true
    [ -n "$window" ] && pid="$(DISPLAY="$display" xdotool getwindowpid "$window" 2>/dev/null)" || true
    [ -n "$pid" ] && break
    sleep 0.1
  done
  if [ -n "$window" ] && [ "$check" != - ]; then
    for one in $check; do "$one" "$window"; done
  fi
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  # SIGTERM ends the game at once, paused or not.
  for _ in $(seq 50); do
    kill -0 "$launcher" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$launcher" 2>/dev/null; then
    echo "  FAILED: SIGTERM did not end the game in 5 s" >&2
    kill -KILL "$pid"
    exit 1
  fi
  ended=0
  wait "$launcher" 2>/dev/null || ended=$?
  if [ -f "$table" ]; then
    echo "  the table is in $table"
    rm -f "$table"
  else
    echo "  FAILED: no table in $table" >&2
    cat "$work/out" >&2
    exit 1
  fi
}
own="$home/.local/share/zq/ZQ.SCO"
echo "menu entry started by dex from /:"
start / "$own" check_shot dex "$entry"
echo "menu entry started by dex from the home folder:"
start "$home" "$own" - dex "$entry"
echo "menu entry started by gio launch from /:"
start / "$own" - gio launch "$entry"
mkdir -p "$home/terminal"
[ "$(id -u)" -eq 0 ] && chown nobody "$home/terminal"
echo "started from a terminal in $home/terminal:"
start "$home/terminal" "$home/terminal/ZQ.SCO" "check_icons check_mute" zq
echo "started from a terminal with SDL_AUDIODRIVER=dummy, to play silently:"
start "$home/terminal" "$home/terminal/ZQ.SCO" check_mute env SDL_AUDIODRIVER=dummy zq
echo "started from a terminal, left, and ended by SIGTERM while paused:"
start "$home/terminal" "$home/terminal/ZQ.SCO" check_pause zq
[ "$ended" -eq 0 ] || { echo "  FAILED: exit status $ended" >&2; exit 1; }
echo "  exit status 0"
[ -e "$own" ] && { echo "  FAILED: the terminal start wrote $own" >&2; exit 1; }
# scripts/play.sh on a machine without sudo and with a package missing says
# which to install and how, rather than "sudo: command not found".
echo "scripts/play.sh without sudo and without libsdl2-dev:"
mkdir -p "$work/checkout/scripts" "$work/bin"
cp scripts/play.sh scripts/install-deps.sh "$work/checkout/scripts/"
for tool in bash dirname mktemp cat rm id grep; do ln -s "$(command -v "$tool")" "$work/bin/"; done
printf '%s\n' '#!/bin/bash' '[ "${*: -1}" = libsdl2-dev ] && exit 1' 'echo "install ok installed"' \
  >"$work/bin/dpkg-query"
chmod 755 "$work/bin/dpkg-query"
said=0
(cd "$work/checkout" && "${as_player[@]}" env -i HOME="$home" PATH="$work/bin" scripts/play.sh \
  >"$work/out" 2>&1) || said=$?
if [ "$said" -ne 1 ] || grep -q "command not found" "$work/out" ||
  ! grep -q "^  su -c 'apt-get install libsdl2-dev'$" "$work/out"; then
  echo "  FAILED: status $said:" >&2
  cat "$work/out" >&2
  exit 1
fi
sed 's/^/  /' "$work/out"
echo "all well"
