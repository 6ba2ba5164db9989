#!/usr/bin/env bash
# Builds the Debian package of the game, build/package/package/zq_<version>_<arch>.deb,
# with Debian's hardening flags, and checks it with lintian. Installs what is
# missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --package
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake --preset package \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build --preset package -j"$(nproc)" >/dev/null
(cd build/package && cpack -G DEB >/dev/null)
deb="$(ls build/package/package/zq_*.deb)"
echo "built $deb"
lintian --info "$deb"
echo "lintian found no errors"
