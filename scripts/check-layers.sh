#!/usr/bin/env bash
# Fails when an #include points the wrong way between the layers, or when headers, or units (a .h with its
# .cpp), include one another in a loop of any length.
#
# The layers, lowest first; a folder may include its own folder and any lower layer. The folders of one
# layer may use one another, except the screens: a screen never includes a sibling screen.
#   engine                                      our 2D engine: knows nothing of the game
#   src/data                                    constants, tags and keys shared by everything above
#   src/{scene,actor,save,text,sound,native,tool}   the framework
#   src/{gamedata,widget,commongame}            the game model and the widgets
#   src/{title,game,result,goal}                the screens
#   src/app, src (main.cpp)                     the application: registers the screens, runs the loop
# tools/assetgen stands alone, tests/engine sees only the engine (and tests/support), tests/framework nothing
# above the widgets; the leaderboard server (server/), other tests, bench and fuzz sit on top, and nothing of
# engine/ or src/ may include them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# The screens are the folders the game's flow table lists (the build reads the same line).
screens=" $(sed -n 's|.*screen-folders: *||p' src/app/flow_table.cpp) "
[ "$screens" != "  " ] || { echo "src/app/flow_table.cpp names no screen folders" >&2; exit 1; }

layer_of() {
  if [[ $1 == src/* && $1 != src/*/* && $screens == *" ${1#src/} "* ]]; then
    echo 4
    return
  fi
  case $1 in
    engine | engine/*) echo 0 ;;
    src/data) echo 1 ;;
    src/scene | src/actor | src/save | src/text | src/sound | src/native | src/tool) echo 2 ;;
    src/gamedata | src/widget | src/commongame) echo 3 ;;
    src/app | src) echo 5 ;;
    *) echo "" ;;
  esac
}

# Layers whose folders may include one another.
shared_layer() { [ "$1" = 0 ] || [ "$1" = 2 ] || [ "$1" = 3 ] || [ "$1" = 5 ]; }

# Allowed edges across the rules above. The result panel is a layer of the game scene and reads its tags.
exception() {
  case "$1 -> $2" in
    "src/result -> src/game") return 0 ;;
    *) return 1 ;;
  esac
}

allowed() {
  local from=$1 to=$2
  [ "$from" = "$to" ] && return 0
  case $from in
    tools/assetgen) [ "$to" = tools/assetgen ]; return ;;
    tests/engine) [ "$to" = engine ] || [ "$to" = engine/jni ] || [ "$to" = tests/support ]; return ;;
    tests/framework)
      # The framework and the widgets on a bare screen: nothing of the screens or the application.
      [ "$to" = tests/framework ] || [ "$to" = tests/support ] && return 0
      local l
      l=$(layer_of "$to")
      [ -n "$l" ] && [ "$l" -le 3 ]
      return
      ;;
  esac
  local a b
  a=$(layer_of "$from")
  b=$(layer_of "$to")
  [ -n "$a" ] || return 0  # tests, bench and fuzz sit on top of everything
  [ -n "$b" ] || return 1
  [ "$b" -lt "$a" ] && return 0
  [ "$b" = "$a" ] && shared_layer "$a" && return 0
  exception "$from" "$to"
}

# Where an include names a file: beside the including file, under src/, or from the top.
resolve() {
  local dir=$1 name=$2
  if [ -f "$dir/$name" ]; then
    realpath --relative-to=. "$dir/$name"
  elif [ -f "src/$name" ]; then
    echo "src/$name"
  elif [ -f "$name" ]; then
    echo "$name"
  elif [ -f "src/${name%.inc}.cmake" ]; then
    # Made at build time by the .cmake of its name (the sound names): it belongs to that folder.
    echo "src/$name"
  fi
}

# The engine's scene-graph core is one unit: a node schedules through its director, which runs the nodes.
unit_of() {
  case $1 in
    engine/node | engine/scheduler | engine/action | engine/action_manager | engine/director | engine/touch | \
      engine/menu | engine/sprite) echo engine/scene-graph ;;
    *) echo "$1" ;;
  esac
}

failed=0
edges=$(mktemp)
header_edges=$(mktemp)
trap 'rm -f "$edges" "$header_edges"' EXIT
while IFS= read -r file; do
  dir=$(dirname "$file")
  while IFS=: read -r line name; do
    target=$(resolve "$dir" "$name")
    if [ -z "$target" ]; then
      echo "$file:$line: cannot find \"$name\"" >&2
      failed=1
      continue
    fi
    to=$(dirname "$target")
    if ! allowed "$dir" "$to"; then
      echo "$file:$line: $dir may not include $to (\"$name\")" >&2
      failed=1
    fi
    from_unit=$(unit_of "${file%.*}")
    to_unit=$(unit_of "${target%.*}")
    [ "$from_unit" != "$to_unit" ] && echo "$from_unit $to_unit" >>"$edges"
    [[ $file == *.h ]] && echo "$file $target" >>"$header_edges"
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" |
    grep -n . || true)
done < <(git ls-files -co --exclude-standard -- 'engine/*' 'src/*' 'tools/*' 'server/*' 'tests/*' 'bench/*' 'fuzz/*' |
  grep -E '\.(h|cpp)$')

# Every folder of src/ belongs to a layer, here and in the build's layer libraries (src/CMakeLists.txt),
# which is what makes an include pointing up the layers fail to compile.
for dir in src/*/; do
  dir=${dir%/}
  if [ -z "$(layer_of "$dir")" ]; then
    echo "$dir: belongs to no layer (a screen is listed in src/app/flow_table.cpp; other folders in layer_of here and in src/CMakeLists.txt)" >&2
    failed=1
  elif [ "$(layer_of "$dir")" != 4 ] &&
    ! grep -qE "^hoopstreak_layer\(.*FOLDERS( [a-z]+)* ${dir#src/}( |\))" src/CMakeLists.txt; then
    echo "$dir: in no layer library of src/CMakeLists.txt" >&2
    failed=1
  fi
done

# Actors are found by tag through the typed lookup (src/actor/find_actor.h), which logs a miss, never by a
# bare tag-and-cast that silently does nothing.
# shellcheck disable=SC2016  # $ARGV is perl's: the file it reads
if casts=$(git ls-files -co --exclude-standard -- 'src/*' | grep -E '\.(h|cpp)$' | grep -v '^src/actor/find_actor\.h$' |
  xargs perl -0777 -ne 'while (/dynamic_cast<[^>]+>\([^;]*?getChildByTag/g) { print "  $ARGV\n"; }' | sort -u) &&
  [ -n "$casts" ]; then
  echo "a tag-and-cast outside lib::findChildByTag / Actor::findInScene in:" >&2
  echo "$casts" >&2
  failed=1
fi

# tsort names every header of a loop it meets.
if ! loops=$(tsort "$header_edges" 2>&1 >/dev/null); then
  echo "headers that include one another in a loop:" >&2
  echo "$loops" | sed -n 's/^tsort: \([^:]*\)$/  \1/p' >&2
  failed=1
fi
# The same over units (a .h with its .cpp): a unit may not reach itself again through what it includes.
if ! loops=$(sort -u "$edges" | tsort 2>&1 >/dev/null); then
  echo "units that include one another in a loop:" >&2
  echo "$loops" | sed -n 's/^tsort: \([^:]*\)$/  \1/p' >&2
  failed=1
fi

if [ $failed -eq 0 ]; then
  echo "check-layers: every include points down the layers; every src/ folder has a layer; no include loops or tag-and-casts"
fi
exit $failed
