#!/usr/bin/env bash
# Builds the Debian package of the editor and quillfont with CPack (see
# cmake/Packaging.cmake) and checks it with lintian; any lintian error fails.
# Usage: scripts/package.sh   (PACKAGE_BUILD=dir and JOBS=n to change;
# default build-package and 2). Prints the package's path last.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${PACKAGE_BUILD:-build-package}"
jobs="${JOBS:-2}"

# dpkg-dev: dpkg-shlibdeps (the dependencies) and dpkg-buildflags; file:
# CPack finds the programs to inspect with it; lintian: the check.
QFE_EXTRA_PACKAGES="dpkg-dev file lintian ${QFE_EXTRA_PACKAGES:-}" bash scripts/deps.sh

# Debian's hardening flags (fortified functions, stack protector,
# read-only relocations, immediate binding), as a Debian build uses them.
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"

log="$(cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQFE_BUILD_TESTS=OFF -DQFE_BUILD_BENCH=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" \
  "-DCMAKE_SHARED_LINKER_FLAGS=$ldflags" "-DCMAKE_MODULE_LINKER_FLAGS=$ldflags" 2>&1)" \
  || { printf '%s\n' "$log" >&2; exit 1; }
cmake --build "$build" -j"$jobs"

rm -f "$build"/*.deb
log="$(cd "$build" && cpack -G DEB 2>&1)" || { printf '%s\n' "$log" >&2; exit 1; }
deb="$(ls "$build"/*.deb)"

echo "== lintian $deb"
lintian --fail-on error --info "$deb"
echo "$deb"
