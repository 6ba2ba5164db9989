#!/usr/bin/env bash
# Installs the Debian 12 packages the game needs: to build and test it (no
# argument), to build it alone (--play), to build and check its Debian
# package and its installation (--package), to build, serve and test the
# web edition (--web), to check the code's form and build the fuzz
# targets (--check), to run the sound tests against private PipeWire
# and PulseAudio 16 servers (--sound: Debian's packages of both install
# side by side; the tests start them in folders of their own), or to
# cross-build the Windows edition and test it under Wine (--windows).
# Prints nothing when everything is there.
set -euo pipefail
game=(build-essential cmake pkg-config libsdl2-dev libpulse-dev libpipewire-0.3-dev libx11-dev)
case "${1:-}" in
  --play) packages=("${game[@]}") ;;
  --package) packages=("${game[@]}" dpkg-dev file lintian appstream desktop-file-utils mandoc
                       xvfb xdotool x11-utils dex libglib2.0-bin) ;;
  --web)
    packages=(cmake make python3 emscripten chromium brotli)
    command -v node >/dev/null || packages+=(nodejs)
    command -v npm >/dev/null || packages+=(npm)
    ;;
  --sound) packages=("${game[@]}" pipewire pipewire-bin pipewire-pulse wireplumber pulseaudio
                     pulseaudio-utils dbus-daemon xvfb python3) ;;
  --check) packages=("${game[@]}" clang clang-format clang-tidy libclang-rt-14-dev) ;;
  --windows) packages=(cmake make python3 dpkg-dev g++-mingw-w64-x86-64-posix wine wine64
                       fonts-wine nsis zip unzip xvfb xdotool x11-apps clang-tidy) ;;
  # The install test checks the menu entry, the metainfo and the manual page;
  # the window tests run the game on an X server of their own; strace makes
  # a slow disk for the tests of games sharing a folder.
  "") packages=("${game[@]}" libpng-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
                desktop-file-utils appstream mandoc xvfb xdotool libx11-dev strace) ;;
  *) echo "usage: $0 [--play|--package|--web|--check|--sound|--windows]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "zq needs these Debian packages, which are not installed: ${missing[*]}" >&2
      echo "Install them as root, then run this again:" >&2
      echo "  su -c 'apt-get install ${missing[*]}'" >&2
      echo "(or install sudo and let this script install them)" >&2
      exit 1
    fi
    sudo="sudo"
  fi
  $sudo apt-get update -qq
  # Another installation running at the same time is waited for.
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq -o DPkg::Lock::Timeout=600 \
    "${missing[@]}"
fi
