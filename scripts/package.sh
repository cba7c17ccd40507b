#!/usr/bin/env bash
# Builds the Debian package cv7f_<version>_<arch>.deb: installs what is missing, builds the
# programs in build-pkg (Release, hardened with Debian's build flags, no tests) and runs CPack.
# Prints the path of the package. Further arguments go to CMake; CV7F_JOBS limits the parallel
# build jobs (default: one per core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build-pkg"
bash "$root/scripts/install-deps.sh"

export CPPFLAGS="$(dpkg-buildflags --get CPPFLAGS)"
export CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $CPPFLAGS"
export LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCV7F_BUILD_TESTS=OFF "$@" >/dev/null
cmake --build "$dir" --parallel "${CV7F_JOBS:-$(nproc)}" >&2
output=$(cd "$dir" && cpack -G DEB)
echo "$output" >&2
# "CPack: - package: <path> generated."
echo "$output" | sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p'
