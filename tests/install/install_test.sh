#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR, runs both programs from there,
# validates the desktop entries and AppStream files, then builds the Debian
# package and lists what it holds.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "install test: $*" >&2
  exit 1
}

root=$scratch/root
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/waybook" --version | grep -q '^waybook [0-9]' ||
  fail "waybook --version from the installed tree"
env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/glyphsmith" --version | grep -q '^glyphsmith [0-9]' ||
  fail "glyphsmith --version from the installed tree"
# Without a display the window cannot open: a clear line and exit 1, never a
# Qt abort or a window nobody sees; an unknown option is a usage error.
for program in waybook glyphsmith; do
  status=0
  message=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 \
    "$root/usr/bin/$program" 2>&1) || status=$?
  [ "$status" -eq 1 ] && grep -q "no display found" <<<"$message" ||
    fail "$program without a display: status $status, '$message'"
  status=0
  "$root/usr/bin/$program" --no-such-option >/dev/null 2>&1 || status=$?
  [ "$status" -eq 2 ] || fail "$program --no-such-option: status $status"
  "$root/usr/bin/$program" --help | grep -q '^Usage: '"$program" || fail "$program --help"
done
[ -f "$root/usr/lib/waybook/waybook_map.so" ] || ls "$root"/usr/lib/*/waybook/waybook_map.so >/dev/null ||
  fail "no map plugin installed"
desktop-file-validate "$root"/usr/share/applications/*.desktop || fail "desktop entries"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml >/dev/null ||
  fail "AppStream files"

(cd "$build" && cpack -G DEB -B "$scratch/deb" >/dev/null) || fail "cpack"
deb=$(ls "$scratch"/deb/*.deb)
contents=$(dpkg-deb -c "$deb")
echo "$contents"
for path in ./usr/bin/waybook ./usr/bin/glyphsmith waybook/waybook_map.so \
  ./usr/share/applications/org.waybook.Waybook.desktop \
  ./usr/share/applications/org.waybook.Glyphsmith.desktop \
  ./usr/share/metainfo/org.waybook.Waybook.metainfo.xml \
  ./usr/share/icons/hicolor/scalable/apps/waybook.svg \
  ./usr/share/icons/hicolor/48x48/apps/glyphsmith.png; do
  grep -q -- "$path" <<<"$contents" || fail "the package lacks $path"
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6widgets6 libqt6webenginewidgets6 libzip4 libpugixml1v5; do
  grep -q "$lib" <<<"$depends" || fail "the package does not depend on $lib"
done
