#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Idempotent: packages already present are left alone, so a second run is quick.
set -euo pipefail

packages=(
  # toolchain
  cmake ninja-build g++ pkg-config clang-format
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the fuzzers and the second compiler's warnings: clang with its sanitizer and libFuzzer runtimes
  clang libclang-rt-dev
  # engine: window, input, drawing, text, sound
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev fonts-dejavu-core
  # engine: settings store, JSON documents, dictionary files
  libsqlite3-dev nlohmann-json3-dev libtinyxml2-dev
  # asset generator: drawing and OGG Vorbis encoding
  libcairo2-dev libfreetype-dev libvorbis-dev libogg-dev
  # asset generator: palette reduction of the PNGs, written through libpng
  libimagequant-dev libpng-dev
  # measuring the sounds and the recorded mix (tools/assetgen/measure_sounds.py)
  sox
  # window checks under a virtual display
  xvfb xauth xdotool imagemagick
  # the OpenGL drawing benchmark: Mesa's software GL under the virtual display
  libgl1-mesa-dri
  # the phone's host over JNI: its test runs a Java VM in-process
  openjdk-17-jdk-headless
  # the browser build (scripts/web.sh): emscripten, source packages of the libraries (SQLite's
  # amalgamation is generated with tclsh), and the headless Chromium its test drives
  emscripten dpkg-dev tcl chromium
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# The web build's libraries are built from Debian's source packages, which needs a deb-src entry for the
# archive the binary packages come from.
src_list=/etc/apt/sources.list.d/hoopstreak-src.sources
need_update=0
if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: apt has no deb-src entry; scripts/web.sh needs one (run this script as root)" >&2
  elif [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$src_list"
    need_update=1
  elif [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list >/etc/apt/sources.list.d/hoopstreak-src.list
    need_update=1
  fi
fi

if [ ${#missing[@]} -eq 0 ]; then
  [ "$need_update" -eq 0 ] || apt-get update -qq
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing packages: ${missing[*]}" >&2
  echo "setup: run: sudo apt-get update && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi

echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
