#!/usr/bin/env bash
# Builds Qt for Windows (x86-64, MinGW-w64) once, from Debian's own source of the Qt version the
# Linux build uses, into a cache folder outside the repository; later runs find it there.
# Prints the Qt prefix on its last line.
#
#   bash scripts/windows-qt.sh            builds it when it is not there yet
#   bash scripts/windows-qt.sh --cached   only looks: status 1 when it has not been built
#
#   CV7F_WINDOWS_CACHE   the cache folder (default: ~/.cache/cv7f-windows)
#
# The first build takes about an hour and a half on two cores.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:-}

version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
upstream=${version%%+*}
cache=${CV7F_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/cv7f-windows}
mkdir -p "$cache"
# Qt's build refuses a path through a symbolic link.
cache=$(realpath "$cache")
prefix="$cache/qt-$upstream-mingw64"
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi
if [ "$mode" = --cached ]; then
    echo "no Qt for Windows in $cache" >&2
    exit 1
fi

# Debian's source of the installed version, fetched through a source list of our own so the
# system's apt configuration stays as it is.
src="$cache/src"
if [ ! -d "$src/qt6-base/.pc" ] && [ ! -f "$src/qt6-base/CMakeLists.txt" ]; then
    apt="$cache/apt"
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$src"
    cat >"$apt/sources.list" <<EOF
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
EOF
    opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
          -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
    apt-get "${opts[@]}" -qq update
    (cd "$src" && apt-get "${opts[@]}" -qq source --download-only "qt6-base=$version")
    rm -rf "$src/qt6-base"
    (cd "$src" && dpkg-source --no-check -x qt6-base_*.dsc qt6-base >/dev/null)
fi

# Qt 6.4's Windows platform plugin needs OpenGL; Debian's source lacks the tablet header, and the
# program uses no tablet, network, D-Bus or SQL.
build="$cache/qt-build"
cmake -S "$src/qt6-base" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_opengl=ON \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_freetype=OFF \
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    >"$cache/qt-configure.log" 2>&1 || { tail -40 "$cache/qt-configure.log"; exit 1; }
nice -n 10 cmake --build "$build" --parallel "$(nproc)" >"$cache/qt-build.log" 2>&1 \
    || { tail -40 "$cache/qt-build.log"; exit 1; }
cmake --install "$build" >/dev/null
touch "$prefix/.complete"
echo "$prefix"
