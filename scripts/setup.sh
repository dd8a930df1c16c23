#!/usr/bin/env bash
# Installs the Debian packages a task needs, and nothing more:
#   scripts/setup.sh play   building and running the game (scripts/play.sh)
#   scripts/setup.sh test   play, plus the test suite's: GoogleTest, benchmarks, clang, the JDK, Xvfb, and
#                           the leaderboard server's libraries and PostgreSQL
#   scripts/setup.sh web    play, plus the browser build's: emscripten, the libraries' source packages and
#                           the three browsers of its test (Chromium, Firefox ESR, WebKitGTK)
#   scripts/setup.sh all    everything, and shellcheck (CI; the default)
# Idempotent: packages already present are left alone, so a second run is quick.
set -euo pipefail

mode=${1:-all}

play=(
  # toolchain
  cmake ninja-build g++ pkg-config
  # engine: window, input, drawing, text, sound
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev fonts-dejavu-core
  # engine: settings store, JSON documents, dictionary files
  libsqlite3-dev nlohmann-json3-dev libtinyxml2-dev
  # asset generator: drawing and OGG Vorbis encoding
  libcairo2-dev libfreetype-dev libvorbis-dev libogg-dev
  # asset generator: palette reduction of the PNGs, written through libpng
  libimagequant-dev libpng-dev
)
test=(
  # tests, benchmarks and the format check
  libgtest-dev libgmock-dev libbenchmark-dev clang-format
  # the fuzzers and the second compiler's warnings: clang with its sanitizer and libFuzzer runtimes
  clang libclang-rt-dev
  # window checks under a virtual display
  xvfb xauth xdotool imagemagick
  # the monotonic clock stepped back and forth under a running program (libfaketime)
  faketime
  # the OpenGL drawing benchmark: Mesa's software GL under the virtual display
  libgl1-mesa-dri
  # the phone's host over JNI: its test runs a Java VM in-process
  openjdk-17-jdk-headless
  # measuring the sounds and the recorded mix (tools/assetgen/measure_sounds.py)
  sox
  # the leaderboard server (server/): HTTP, PostgreSQL's client, SHA-256; and the PostgreSQL server its
  # tests and load script start (initdb and pg_ctl in a temporary folder)
  libcpp-httplib-dev libpqxx-dev libssl-dev postgresql
)
web=(
  # emscripten, and the source packages of the libraries (SQLite's amalgamation is generated with tclsh)
  emscripten dpkg-dev tcl
  # the browsers of the test: headless Chromium; Firefox ESR and WebKitGTK under a virtual display (a
  # WebKit web view with its own data folder from Python, clicked through xdotool)
  chromium firefox-esr gir1.2-webkit2-4.1 python3-gi python3-gi-cairo xvfb xauth xdotool
  # the leaderboard the page's test sends its runs to, and the sqlite3 shell that counts what it stored
  libcpp-httplib-dev libpqxx-dev libssl-dev sqlite3
)
ci=(shellcheck)

case "$mode" in
  play) packages=("${play[@]}") ;;
  test) packages=("${play[@]}" "${test[@]}") ;;
  web) packages=("${play[@]}" "${web[@]}") ;;
  all) packages=("${play[@]}" "${test[@]}" "${web[@]}" "${ci[@]}") ;;
  *) echo "usage: scripts/setup.sh [play|test|web|all]" >&2; exit 2 ;;
esac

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
if { [ "$mode" = web ] || [ "$mode" = all ]; } && ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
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
