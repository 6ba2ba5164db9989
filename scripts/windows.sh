#!/usr/bin/env bash
# The Windows edition, cross-built here with Debian's mingw-w64.
#   scripts/windows.sh build   SDL (once, from Debian's own source package,
#                              static, into build/windows-sdl/), then zq.exe
#                              and zq.com, a ZIP and an installer, into
#                              build/windows/
#   scripts/windows.sh test    builds, then checks the Windows sources with
#                              clang-tidy and the game under Wine against
#                              the native one (tests/windows/wine_tests.sh)
# Installs what is missing first, as the other scripts do.
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-build}"
case "$mode" in
  build | test) ;;
  *)
    echo "usage: scripts/windows.sh build|test" >&2
    exit 2
    ;;
esac
scripts/install-deps.sh --windows

sdl_version=2.26.5+dfsg-1
sdl="$PWD/build/windows-sdl"
if [ ! -f "$sdl/prefix/lib/cmake/SDL2/SDL2Config.cmake" ] ||
  [ "$(cat "$sdl/version" 2>/dev/null)" != "$sdl_version" ]; then
  echo "SDL $sdl_version for Windows, once: fetched from Debian's sources and cross-built"
  rm -rf "$sdl"
  mkdir -p "$sdl/apt/lists/partial" "$sdl/apt/archives/partial" "$sdl/apt/sources.list.d" "$sdl/src"
  # The machine's own mirror with a deb-src line, in an APT configuration of
  # our own: the machine's sources stay as they are.
  uris="$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n1)"
  echo "deb-src ${uris:-http://deb.debian.org/debian} bookworm main" >"$sdl/apt/sources.list"
  cat >"$sdl/apt/apt.conf" <<CONF
Dir::Etc::sourcelist "$sdl/apt/sources.list";
Dir::Etc::sourceparts "$sdl/apt/sources.list.d";
Dir::State::Lists "$sdl/apt/lists";
Dir::Cache::Archives "$sdl/apt/archives";
CONF
  APT_CONFIG="$sdl/apt/apt.conf" apt-get update -qq
  (cd "$sdl/src" && APT_CONFIG="$sdl/apt/apt.conf" apt-get source -qq "libsdl2=$sdl_version" 2>&1 |
    grep -v '^dpkg-source: info\|unsandboxed' || true)
  cmake -S "$sdl/src/libsdl2-2.26.5+dfsg" -B "$sdl/build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" -DCMAKE_INSTALL_PREFIX="$sdl/prefix" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF >"$sdl/configure.log"
  cmake --build "$sdl/build" -j8 >"$sdl/build.log"
  cmake --install "$sdl/build" >/dev/null
  echo "$sdl_version" >"$sdl/version"
fi

cmake --preset windows >/dev/null
cmake --build --preset windows -j8
version="$(sed -n 's/^project(zq VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
out=build/windows
files="$out/files"
rm -rf "$out"
mkdir -p "$files"
cp build/windows-build/zq.exe build/windows-build/zq.com "$files"
# Text files as Windows' own editors expect them: CR LF.
sed 's/$/\r/' LICENSE >"$files/LICENSE.txt"
sed "s/@VERSION@/$version/; s/\$/\r/" windows/README.txt >"$files/README.txt"
cp "$files/zq.exe" "$out/zq.exe"
# The same bytes every time: the files' times are the last commit's.
stamp="$(git log -1 --format=%ct 2>/dev/null || echo 0)"
touch -d "@$stamp" "$files"/*
(cd "$files" && zip -qX "../zq-$version-windows.zip" zq.exe zq.com LICENSE.txt README.txt)
makensis -V2 -DVERSION="$version" -DFILES="$PWD/$files" -DICON="$PWD/build/windows-build/windows/zq.ico" \
  -DOUTFILE="$PWD/$out/zq-$version-setup.exe" windows/zq.nsi
ls -l "$out"
[ "$mode" = build ] && exit 0

# The Windows sources held to the repository's clang-tidy checks, as the
# native ones are, with mingw-w64's headers.
gcc_cxx="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")/include/c++"
mapfile -t sources < <(git ls-files 'src/host/windows_*.cpp')
clang-tidy -p build/windows-build --quiet --warnings-as-errors='*' \
  --extra-arg=--target=x86_64-w64-mingw32 --extra-arg="-isystem$gcc_cxx" \
  --extra-arg="-isystem$gcc_cxx/x86_64-w64-mingw32" --extra-arg="-isystem$gcc_cxx/backward" \
  --header-filter="^$PWD/src/host/windows_" "${sources[@]}" 2>/dev/null
echo "clean of clang-tidy's checks: ${#sources[@]} Windows sources"

# The native game to compare with, as CI builds it.
scripts/install-deps.sh
cmake --preset ci >/dev/null
cmake --build --preset ci -j8 --target zq >/dev/null
tests/windows/wine_tests.sh "$out" build/ci/zq
