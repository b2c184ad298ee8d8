#!/usr/bin/env bash
# Builds the Debian package into dist/: a build with Debian's own flags (dpkg-buildflags:
# -O2, hardening; build type None as debhelper uses), no tests, in build-package/, packed
# by CPack, then checked by lintian.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "package: checking the packages" >&2
scripts/bootstrap.sh --test
dir=build-package
if [ ! -f "$dir/build.ninja" ]; then
  echo "package: configuring $dir" >&2
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS)
  CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $CPPFLAGS" \
    LDFLAGS=$(dpkg-buildflags --get LDFLAGS) \
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DMIBO_TESTS=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr >&2
fi
echo "package: building in $dir" >&2
cmake --build "$dir" -j "$(nproc)" >&2
echo "package: packing into dist/" >&2
mkdir -p dist
(cd "$dir" && cpack -G DEB -D CPACK_OUTPUT_FILE_PREFIX="$PWD/../dist" >&2)
deb=$(ls -t dist/mibo_*.deb | head -n 1)
echo "package: lintian $deb" >&2
lintian --info --display-info "$deb" >&2 || true
if lintian "$deb" 2>/dev/null | grep -q '^E: '; then
  echo "package: lintian reports errors" >&2
  exit 1
fi
echo "$deb"
