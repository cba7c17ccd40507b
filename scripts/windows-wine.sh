# Sourced by the scripts that run the Windows build under Wine (scripts/windows.sh --test,
# docs/screenshots/windows/take.sh). Needs $qt, the Qt for Windows prefix, and $log, where the
# Wine server's messages go. Sets $wine and windows_path, exports the prefix and the paths Wine
# finds the libraries in, takes the prefix's lock and starts a Wine server of the caller's own,
# ended when the caller exits.
runtime=/usr/lib/gcc/x86_64-w64-mingw32/12-posix
# Debian's wine64 package installs the loader without the "wine" wrapper on the PATH.
wine=$(command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
# Wine sees the Linux file system as drive Z:.
windows_path() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }
# The prefix is kept beside the Qt cache, made once.
export WINEPREFIX="${CV7F_WINEPREFIX:-$(dirname "$qt")/wine}" WINEDEBUG=-all
export WINEPATH="$(windows_path "$qt/bin");$(windows_path "$runtime");$(windows_path /usr/x86_64-w64-mingw32/lib)"
export LC_ALL=C.UTF-8 TZ=Asia/Tokyo
# One run at a time in the prefix: the tests and the pictures link its COM7 to a simulator.
mkdir -p "$WINEPREFIX"
exec 9>"$WINEPREFIX.lock"
flock 9
# A Wine server of the run's own, talking into a log: a pseudo-terminal that hangs up sends it
# SIGHUP, on which it lists its objects, and that list must not land in a test's output.
# The lock goes with the run even where a Wine process outlives it.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -p 2>"$log" </dev/null 9>&-
trap '"$wineserver" -k 2>/dev/null || true; flock -u 9' EXIT
trap 'exit 130' INT TERM HUP
