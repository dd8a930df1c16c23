#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Idempotent: packages already present are left alone, so a second run is quick.
set -euo pipefail

packages=(
  # toolchain
  cmake ninja-build g++ pkg-config clang-format
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # engine: window, input, drawing, text, sound
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev fonts-dejavu-core
  # engine: settings store, JSON documents, dictionary files
  libsqlite3-dev nlohmann-json3-dev libtinyxml2-dev
  # asset generator: drawing and OGG Vorbis encoding
  libcairo2-dev libfreetype-dev libvorbis-dev libogg-dev
  # window checks under a virtual display
  xvfb xauth xdotool imagemagick
  # the OpenGL drawing benchmark: Mesa's software GL under the virtual display
  libgl1-mesa-dri
  # the phone's host over JNI: its test runs a Java VM in-process
  openjdk-17-jdk-headless
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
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
