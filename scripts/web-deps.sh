#!/usr/bin/env bash
# Builds the libraries of the web target from Debian's source packages of the versions the machine's
# binary packages have, and prints the prefix they are installed in.
#
# The prefix is keyed by this recipe (this file, the emscripten version, the source versions), so a
# second build reuses it and a changed recipe builds a new one. It lives outside the clone
# (HOOPSTREAK_WEB_CACHE, by default /var/cache/hoopstreak-web as root, else ~/.cache/hoopstreak-web), so
# every clone on a machine shares it.
set -euo pipefail

# The binary packages whose sources we build; setup installs them.
sources=(libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf freetype sqlite3 tinyxml2)
binaries=(libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libfreetype-dev libsqlite3-dev
          libtinyxml2-dev nlohmann-json3-dev)

versions=""
for b in "${binaries[@]}"; do
  v=$(dpkg-query -W -f='${source:Package}=${source:Version}' "$b" 2>/dev/null) || {
    echo "web-deps: $b is not installed (run scripts/setup.sh)" >&2
    exit 1
  }
  versions+="$v "
done
emver=$(dpkg-query -W -f='${Version}' emscripten 2>/dev/null) || {
  echo "web-deps: emscripten is not installed (run scripts/setup.sh)" >&2
  exit 1
}

key=$( (cat "$0"; echo "$versions"; echo "$emver") | sha256sum | cut -c1-16)
if [ -n "${HOOPSTREAK_WEB_CACHE:-}" ]; then
  cache=$HOOPSTREAK_WEB_CACHE
elif [ "$(id -u)" -eq 0 ]; then
  cache=/var/cache/hoopstreak-web
else
  cache=${XDG_CACHE_HOME:-$HOME/.cache}/hoopstreak-web
fi
prefix=$cache/$key
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi
# One build at a time per recipe: another clone may be building the same prefix.
mkdir -p "$cache"
exec 5>"$cache/$key.lock"
flock 5
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

jobs=${HOOPSTREAK_JOBS:-8}
work=$(mktemp -d "${TMPDIR:-/tmp}/hoopstreak-web-deps.XXXXXX")
stage=$cache/$key.partial
rm -rf "$stage"
mkdir -p "$stage/include" "$stage/lib"
log=$stage/build.log
finish() {
  local rc=$?
  set +e
  # A failure stops the libraries still building beside it.
  local p
  for p in $(jobs -p); do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
  if [ $rc -ne 0 ]; then
    # fd 4 is the caller's stderr: ours is the log while the libraries build
    { echo "web-deps: failed; the end of $log:"; tail -20 "$log"; } >&4
  fi
}
exec 4>&2
trap finish EXIT
echo "web-deps: building the web libraries into $prefix (log: $stage/build.log)" >&2

# emcc needs Debian's acorn; node from elsewhere does not look there. Generated test programs run under
# node without its fetch, whose flag emscripten's default makes node refuse.
export NODE_PATH=/usr/share/nodejs
emulator="/usr/bin/node;--no-experimental-fetch"
cflags="-Oz"

pkgs=()
for s in "${sources[@]}"; do
  for v in $versions; do
    [ "${v%%=*}" = "$s" ] && pkgs+=("$v")
  done
done
# Needs a deb-src entry for the configured archive; scripts/setup.sh adds one.
(cd "$work" && apt-get source -qq --only-source "${pkgs[@]}") >"$log" 2>&1
srcdir() { find "$work" -maxdepth 1 -type d -name "$1-[0-9]*" | head -1; }

cmake_lib() {  # name source-dir cmake-args...
  local name=$1 src=$2
  shift 2
  emcmake cmake -S "$src" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="$cflags" -DCMAKE_INSTALL_PREFIX="$stage" -DCMAKE_PREFIX_PATH="$stage" \
    -DCMAKE_FIND_ROOT_PATH="$stage" -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build "$work/build-$name" -j "$jobs"
  cmake --install "$work/build-$name"
}

build_sdl2() {
  cmake_lib sdl2 "$(srcdir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON
}
build_freetype() {
  cmake_lib freetype "$(srcdir freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}
build_sqlite() {  # the amalgamation is generated natively from the source tree, then cross-compiled
  local src
  src=$(srcdir sqlite3)
  mkdir -p "$work/build-sqlite"
  (cd "$work/build-sqlite" && "$src/configure" --disable-tcl >/dev/null && make -j "$jobs" sqlite3.c sqlite3.h)
  emcc $cflags -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 -DSQLITE_DEFAULT_MEMSTATUS=0 \
    -c "$work/build-sqlite/sqlite3.c" -o "$work/build-sqlite/sqlite3.o"
  emar rcs "$stage/lib/libsqlite3.a" "$work/build-sqlite/sqlite3.o"
  cp "$work/build-sqlite/sqlite3.h" "$stage/include/"
}
build_tinyxml2() {
  local src
  src=$(srcdir tinyxml2)
  em++ $cflags -c "$src/tinyxml2.cpp" -o "$work/tinyxml2.o"
  emar rcs "$stage/lib/libtinyxml2.a" "$work/tinyxml2.o"
  cp "$src/tinyxml2.h" "$stage/include/"
}
build_media() {  # after SDL2 and freetype
  cmake_lib sdl2-image "$(srcdir libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_AVIF=OFF \
    -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_DEPS_SHARED=OFF
  cmake_lib sdl2-mixer "$(srcdir libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_DEPS_SHARED=OFF
  cmake_lib sdl2-ttf "$(srcdir libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF \
    -DSDL2TTF_HARFBUZZ=OFF
}

exec 3>&1 >>"$log" 2>&1
set -x
# The small ones build while SDL2 configures, which takes longest.
build_sqlite &
p1=$!
build_tinyxml2 &
p2=$!
build_freetype &
p3=$!
build_sdl2
wait $p1
wait $p2
wait $p3
build_media
# nlohmann-json is headers only: those of the installed package are that source's headers.
cp -r /usr/include/nlohmann "$stage/include/"
set +x
exec 1>&3 2>&4 3>&-

echo "$versions emscripten=$emver" >"$stage/recipe.txt"
touch "$stage/.complete"
rm -rf "$prefix"
mv "$stage" "$prefix"
echo "$prefix"
