#!/usr/bin/env bash
# The program for Windows, made on Debian: installs what is missing (MinGW-w64, NSIS, Wine for the
# tests), builds Qt for Windows once into a cache outside the repository (scripts/windows-qt.sh;
# about an hour and a half on two cores the first time), builds cv7f.exe and cv7f-tool.exe into
# build-win/, and makes the portable folder as build-win/dist/cv7f-VERSION-windows-x64.zip and the
# installer build-win/dist/cv7f-VERSION-setup.exe.
#
#   bash scripts/windows.sh           the two deliverables
#   bash scripts/windows.sh --test    the Windows tests, built beside and run under Wine
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:-}
case "$mode" in "" | --test) ;; *) echo "usage: $0 [--test]" >&2; exit 3 ;; esac

bash "$root/scripts/install-deps.sh" g++-mingw-w64-x86-64-posix nsis zip wine64 xvfb dpkg-dev
qt=$(bash "$root/scripts/windows-qt.sh" | tail -n 1)

build="$root/build-win"
cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DCMAKE_PREFIX_PATH="$qt" -DCMAKE_FIND_ROOT_PATH="$qt" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_BUILD_TYPE=Release -DCV7F_BUILD_TESTS=$([ "$mode" = --test ] && echo ON || echo OFF) >/dev/null
cmake --build "$build" --parallel "$(nproc)"
runtime=/usr/lib/gcc/x86_64-w64-mingw32/12-posix

if [ "$mode" = --test ]; then
    # Console programs all: no window is shown.
    log="$build/tests/wineserver.log"
    source "$root/scripts/windows-wine.sh"
    failed=0
    for test in "$build"/tests/*.exe; do
        echo "== $(basename "$test")"
        "$wine" "$test" --gtest_brief=1 || failed=1
    done
    # The transfers of cv7f-tool.exe through Wine's COM port against the Linux build's simulator,
    # each made again by the Linux build: the test is a Linux program, built in build/.
    [ -f "$root/build/build.ninja" ] || bash "$root/scripts/build.sh" build
    cmake --build "$root/build" --target cv7f_wine_tool_test
    echo "== cv7f_wine_tool_test"
    CV7F_WINE="$wine" CV7F_WINDOWS_BIN="$build/bin" "$root/build/tests/cv7f_wine_tool_test" --gtest_brief=1 || failed=1
    exit $failed
fi

version=$(sed -n 's/^project(Corvane7Config VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
dist="$build/dist"
name="cv7f-$version-windows-x64"
folder="$dist/$name"
rm -rf "$folder"
mkdir -p "$folder/platforms" "$folder/styles" "$folder/translations" "$folder/fonts"

# The programs and their data files, as in the program folder on Linux.
cp "$build/bin/cv7f.exe" "$build/bin/cv7f-tool.exe" "$build/bin/DEFAULT.CFG" \
   "$build/bin/Step1.bmp" "$build/bin/Step2.bmp" "$build/bin/Step3.bmp" "$folder/"
# What the programs load: Qt's libraries and plugins (no deployment tool is at hand, so listed
# here), Qt's Japanese texts for its own dialogs, and the MinGW runtime.
for lib in Qt6Core Qt6Gui Qt6Widgets Qt6PrintSupport; do
    cp "$qt/bin/$lib.dll" "$folder/"
done
cp "$qt/plugins/platforms/qwindows.dll" "$folder/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$folder/styles/"
cp /usr/share/qt6/translations/qtbase_ja.qm "$folder/translations/"
cp "$runtime/libgcc_s_seh-1.dll" "$runtime/libstdc++-6.dll" /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$folder/"
# The sheet's font goes with the program, so that a sheet is the same on both systems; the IPA
# Font License allows that, and its text goes with it.
cp /usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf "$folder/fonts/"
cp /usr/share/doc/fonts-ipaexfont-gothic/copyright "$folder/fonts/IPAexGothic-LICENSE.txt"
cp "$root/packaging/copyright" "$folder/COPYRIGHT.txt"

rm -f "$dist/$name.zip"
(cd "$dist" && zip -qr "$name.zip" "$name")
makensis -V2 -DVERSION="$version" -DSOURCE="$folder" -DOUTFILE="$dist/cv7f-$version-setup.exe" \
    "$root/packaging/windows/cv7f.nsi"
echo "$dist/$name.zip"
echo "$dist/cv7f-$version-setup.exe"
