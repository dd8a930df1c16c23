# shellcheck shell=bash disable=SC2154  # prog and tmp are the caller's, as said below
# One session of the automation driver through two pipes, for the scripts that drive the program headless.
# The caller sets `prog` (the program) and `tmp` (a scratch folder) and sources this file.
#   start_driver DATA-DIR [OPTIONS...]   starts `prog --headless --drive` on DATA-DIR with seed 11
#   say COMMAND...                       sends a command and prints its answer without the "ok"
#   finish                               quits the program and waits for it

start_driver() {
  local data=$1
  shift
  rm -f "$tmp/in" "$tmp/out"
  mkfifo "$tmp/in" "$tmp/out"
  "$prog" --headless --drive --data-dir "$data" --seed 11 "$@" <"$tmp/in" >"$tmp/out" 2>/dev/null &
  game_pid=$!
  exec 3>"$tmp/in" 4<"$tmp/out"
}
finish() {
  say quit >/dev/null || true
  exec 3>&- 4<&-
  wait "$game_pid" 2>/dev/null || true
}
say() {
  echo "$*" >&3
  local line
  while IFS= read -r line <&4; do
    [ "$line" = ok ] && return 0
    case "$line" in error:*) echo "$line" >&2; return 1 ;; esac
    echo "$line"
  done
}
field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p"; }
state() { say state | cut -d' ' -f2; }
tap() { say touch begin "$1" "$2"; say touch end "$1" "$2"; }
