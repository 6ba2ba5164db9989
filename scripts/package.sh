#!/usr/bin/env bash
# Builds the Debian package of the game, build/package/package/zq_<version>_<arch>.deb,
# with Debian's hardening flags, and checks it with lintian. Installs what is
# missing first. The package is reproducible: every time stamp in it is the
# changelog's (or SOURCE_DATE_EPOCH's). With --twice it is built once more
# from scratch in a folder elsewhere and the two must be the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  "" | --twice) ;;
  *) echo "usage: $0 [--twice]" >&2; exit 2 ;;
esac
scripts/install-deps.sh --package
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l data/changelog -STimestamp)}"
export SOURCE_DATE_EPOCH

# Configures, builds and packs into the build folder $1; prints the package.
# The build folder's name is kept out of the program, as dpkg-buildflags keeps
# out the source folder's.
build() {
  mkdir -p "$1"
  local map="-ffile-prefix-map=$(cd "$1" && pwd)=build"
  cmake --preset package -B "$1" \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) $map" \
    -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS) $map" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
  cmake --build "$1" -j"$(nproc)" >/dev/null
  (cd "$1" && cpack -G DEB >/dev/null)
  ls "$1"/package/zq_*.deb
}

repo="$PWD"
deb="$(build build/package)"
echo "built $deb"
lintian --info "$deb"
echo "lintian found no errors"

# What a player sees of it in the package manager and in /usr/share/doc.
summary="$(dpkg-deb -f "$deb" Description | head -1)"
case "$summary" in
  *game*) echo "described as: $summary" ;;
  *) echo "FAILED: the short description does not say it is a game: $summary" >&2; exit 1 ;;
esac
# Listed once: grep -q ending early would break dpkg-deb's pipe.
contents="$(dpkg-deb -c "$deb")"
for doc in README copyright changelog.gz; do
  grep -q " \./usr/share/doc/zq/$doc$" <<<"$contents" ||
    { echo "FAILED: no /usr/share/doc/zq/$doc in $deb" >&2; exit 1; }
done

if [ "${1:-}" = --twice ]; then
  again="$(mktemp -d)"
  trap 'rm -rf "$again"' EXIT
  second="$(build "$again/build")"
  if cmp -s "$deb" "$second"; then
    echo "built again from scratch in $again: the same bytes"
  else
    echo "FAILED: built again from scratch, the package differs:" >&2
    mkdir "$again/1" "$again/2"
    (cd "$again/1" && ar x "$repo/$deb")
    (cd "$again/2" && ar x "$second")
    for part in "$again"/1/*; do
      cmp "$part" "$again/2/$(basename "$part")" >&2 || true
    done
    exit 1
  fi
fi
