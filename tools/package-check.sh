#!/usr/bin/env bash
# Builds the Debian package from a Release build, holds it to lintian, installs it with apt,
# checks that the installed programs start (the simulator's help, the program's version, the
# program brought up offscreen against the installed simulator until its main window shows the
# simulator's serial number, and the desktop entry's recording action run as a desktop runs it),
# then removes the package again. Needs root (apt-get).
# Usage: tools/package-check.sh [BUILD_DIR]   (default build/release, configured and built)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
root=$PWD

cmake --build "$build" -j "$(nproc)" >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
deb=vevedo_${version}_${arch}.deb
rm -f "$build"/vevedo_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
[[ -f "$build/$deb" ]] || { echo "package-check: cpack made no $deb" >&2; exit 1; }
echo "package-check: built $deb"

# The desktop entry, the metainfo and the manual pages as the build made them.
desktop-file-validate packaging/vevedo.desktop
appstreamcli validate --no-net "$build/packaging/io.github.vevedo.Vevedo.metainfo.xml" >/dev/null
for page in "$build"/packaging/*.1; do bash tests/packaging/man_page_test.sh "$page"; done

lintian --fail-on error --tag-display-limit 0 "$build/$deb"
echo "package-check: lintian found no errors"

work=$(mktemp -d)
sim=
cleanup() {
  [[ -n "$sim" ]] && kill "$sim" 2>/dev/null && wait "$sim" 2>/dev/null
  rm -rf "$work"
  dpkg-query -W -f='${Status}' vevedo 2>/dev/null | grep -q "install ok installed" &&
    apt-get remove -y -qq vevedo >/dev/null
  return 0
}
trap cleanup EXIT
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "$root/$build/$deb" >/dev/null
echo "package-check: installed"

# Installed where a user's shell and desktop look for them.
for file in /usr/bin/vevedo /usr/bin/vevedo-sim /usr/share/applications/vevedo.desktop \
  /usr/share/metainfo/io.github.vevedo.Vevedo.metainfo.xml \
  /usr/share/icons/hicolor/scalable/apps/vevedo.svg /usr/share/doc/vevedo/copyright; do
  [[ -f "$file" ]] || { echo "package-check: $file is missing" >&2; exit 1; }
done
for size in 16 22 24 32 48 64 128 256; do
  file -b "/usr/share/icons/hicolor/${size}x${size}/apps/vevedo.png" |
    grep -q "PNG image data, $size x $size" ||
    { echo "package-check: no ${size}x${size} icon" >&2; exit 1; }
done
man -w vevedo vevedo-sim >/dev/null
# The companion program, where this build makes it.
if [[ -f "$build/cli/vevedo-cli" ]]; then
  /usr/bin/vevedo-cli --help >/dev/null
  man -w vevedo-cli >/dev/null
  promtool check rules /usr/share/vevedo/prometheus/vevedo-alerts.yml >/dev/null
  [[ -f /usr/share/vevedo/prometheus/vevedo-dashboard.json ]]
fi

/usr/bin/vevedo-sim --help | grep -q '^Usage: vevedo-sim'
shown=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/vevedo --version)
[[ "$shown" == "vevedo $version" ]] ||
  { echo "package-check: vevedo --version says '$shown'" >&2; exit 1; }
echo "package-check: vevedo-sim --help and vevedo --version answer"

# The installed program against the installed simulator, each in a home of its own.
export HOME=$work/home XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME"
serial=PKG$RANDOM$RANDOM
/usr/bin/vevedo-sim --port 1 --serial "$serial" >"$work/sim.log" 2>&1 &
sim=$!
for ((i = 0; i < 300; i++)); do  # up to 30 s on a busy machine
  [[ -e "$XDG_CONFIG_HOME/vevedo/ports/com1" ]] && break
  kill -0 "$sim" 2>/dev/null || break
  sleep 0.1
done
[[ -e "$XDG_CONFIG_HOME/vevedo/ports/com1" ]] ||
  { echo "package-check: the simulator did not come up" >&2; cat "$work/sim.log" >&2; exit 1; }
QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$root/$build/tools/probe/plugins" \
  QT_QPA_GENERIC_PLUGINS="vevedoprobe:port=1:serial=$serial:timeout=60" \
  timeout 120 /usr/bin/vevedo
kill "$sim"
wait "$sim" 2>/dev/null || true
sim=

# The installed desktop entry's recording action, run as a desktop runs it.
bash tests/packaging/desktop_action_test.sh /usr/share/applications/vevedo.desktop

apt-get remove -y -qq vevedo >/dev/null
[[ ! -e /usr/bin/vevedo ]] || { echo "package-check: vevedo is still there" >&2; exit 1; }
echo "package-check: removed; all good"
