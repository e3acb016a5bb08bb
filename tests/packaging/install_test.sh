#!/usr/bin/env bash
# install_test.sh BUILD_DIR VERSION: installs the build into a scratch prefix, runs the installed
# programs on the installed sample, checks the desktop files and the manual page, then builds the
# Debian package and checks its contents and dependencies.
set -uo pipefail
build=$(cd "$1" && pwd)
version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
step() { echo "--- $*"; }

prefix=$scratch/prefix
# No settings, data or log of the user running the test are read or written.
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/config XDG_DATA_HOME=$scratch/home/data \
       XDG_STATE_HOME=$scratch/home/state
mkdir -p "$HOME"

step "cmake --install into a scratch prefix"
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 || { cat "$scratch/install.log"; fail "install"; exit 1; }
for f in bin/zorvanes bin/zorvanes-cli share/applications/com.quillmark.Zorvanes.desktop \
         share/icons/hicolor/scalable/apps/zorvanes.svg share/metainfo/com.quillmark.Zorvanes.metainfo.xml \
         share/man/man1/zorvanes-cli.1.gz share/man/man1/zorvanes.1.gz share/zorvanes/sample/data/^ixic.txt \
         share/zorvanes/sample/watchlists/growth.inc share/doc/zorvanes/copyright share/doc/zorvanes/changelog.gz; do
  [[ -e $prefix/$f ]] || fail "not installed: $f"
done
[[ ! -e $prefix/share/zorvanes/sample/zorvanes.ini ]] || fail "the sample's settings file (a build path) was installed"
if grep -rIl --fixed-strings "$build" "$prefix/share" >/dev/null 2>&1; then fail "a build path in: $(grep -rIl --fixed-strings "$build" "$prefix/share")"; fi

cli=$prefix/bin/zorvanes-cli
sample=$prefix/share/zorvanes/sample
step "installed zorvanes-cli --version"
out=$("$cli" --version); rc=$?
[[ $rc -eq 0 && $out == "zorvanes-cli $version" ]] || fail "--version printed \"$out\" (exit $rc), not \"zorvanes-cli $version\""
# The installed desktop program agrees.
desk=$(QT_QPA_PLATFORM=offscreen "$prefix/bin/zorvanes" --version 2>&1)
[[ $desk == *"$version"* ]] || fail "zorvanes --version printed \"$desk\""

step "a scan and a chart of the installed sample"
lib=(--stock-dir "$sample/data" --list-dir "$sample/watchlists")
"$cli" "${lib[@]}" scan buy --list growth >"$scratch/scan.out" 2>"$scratch/scan.err" || fail "scan exited $?: $(cat "$scratch/scan.err")"
"$cli" "${lib[@]}" scan 52week --list all >"$scratch/scan52.out" 2>&1 || fail "scan 52week exited $?"
[[ -s $scratch/scan52.out ]] || fail "scan 52week printed nothing"
"$cli" "${lib[@]}" chart QZAR -o "$scratch/qzar.png" --size 800x500 >/dev/null 2>"$scratch/chart.err" || fail "chart exited $?: $(cat "$scratch/chart.err")"
file "$scratch/qzar.png" | grep -q "PNG image data, 800 x 500" || fail "chart wrote no 800x500 PNG: $(file "$scratch/qzar.png")"

step "desktop entry and AppStream metadata"
desktop-file-validate "$prefix/share/applications/com.quillmark.Zorvanes.desktop" || fail "desktop-file-validate"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/com.quillmark.Zorvanes.metainfo.xml" || fail "appstreamcli validate"
fi

step "the manual page lists every command and exit status"
man=$prefix/share/man/man1/zorvanes-cli.1.gz
page=$(zcat "$man")
commands=$("$cli" --help | awk 'toupper($0) ~ /^SUBCOMMANDS:/ {on = 1; next} on && /^  [a-z]/ {print $1}')
[[ -n $commands ]] || fail "no commands found in zorvanes-cli --help"
plain=$(sed 's/\\-/-/g' <<<"$page")  # "\-" is troff's minus sign in a command's name
for c in $commands; do grep -q "^\\\\fB$c\\\\fR" <<<"$plain" || fail "the manual page has no entry for the command $c"; done
for s in 0 1 2; do grep -A0 -x ".B $s" <<<"$page" >/dev/null || fail "the manual page has no exit status $s"; done
grep -q "Zorvanes $version" <<<"$page" || fail "the manual page does not carry the version $version"
if command -v man >/dev/null; then
  warnings=$(MANWIDTH=80 man --warnings -l "$man" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "the manual page formats with warnings: $warnings"
fi

step "cpack -G DEB"
(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1) \
  || { cat "$scratch/cpack.log"; fail "cpack"; exit 1; }
deb=$(ls "$scratch"/pkg/zorvanes_"$version"*_*.deb 2>/dev/null | head -1)
[[ -n $deb ]] || { fail "no zorvanes_${version}_*.deb in $(ls "$scratch/pkg")"; exit 1; }
info=$(dpkg-deb -I "$deb")
echo "$info" | grep -E "^ (Package|Version|Depends|Recommends):"
depends=$(echo "$info" | sed -n 's/^ Depends: //p')
# What the installed programs and their helpers in lib/zorvanes link.
binaries=$(find "$prefix" -type f \( -path "$prefix/bin/*" -o -path "$prefix/lib*/zorvanes/*" \))
needed=$(for f in $binaries; do readelf -d "$f" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; done | sort -u)
depends_on() { echo "$depends" | grep -Eq "(^|, )$1(t64)?( |,|$)"; }
# SONAME prefix, Debian package, and how the programs use it: linked (named by an installed
# binary), or loaded when a command needs it (named by none, so that the other commands start
# without it; the package declares it).
while read -r soname package use; do
  if [[ $use == loaded ]]; then
    if echo "$needed" | grep -q "^$soname"; then fail "an installed program links $soname, which is to be loaded only when needed"; fi
  elif ! echo "$needed" | grep -q "^$soname"; then
    fail "no installed program links $soname"
    continue
  fi
  depends_on "$package" || fail "the programs use $soname but the package does not depend on $package"
done <<'TABLE'
libQt6Core.so libqt6core6 linked
libQt6Gui.so libqt6gui6 linked
libQt6Widgets.so libqt6widgets6 linked
libcurl.so libcurl4 loaded
libsqlite3.so libsqlite3-0 linked
TABLE
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/zorvanes ./usr/bin/zorvanes-cli ./usr/share/applications/com.quillmark.Zorvanes.desktop \
         ./usr/share/zorvanes/sample/data/^ixic.txt ./usr/share/man/man1/zorvanes-cli.1.gz; do
  echo "$contents" | grep -q -- " $f\$" || fail "the package lacks $f"
done
if command -v lintian >/dev/null; then
  step "lintian"
  lintian --fail-on error --allow-root "$deb" || fail "lintian found errors in the package"
fi

((failures == 0)) && echo "install and package: all checks passed"
exit $((failures > 0))
