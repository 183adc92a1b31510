#!/usr/bin/env bash
# The building-order check on small source trees of two libraries, `low` built before `high`: it passes
# a tree that keeps the order, and refuses a library that links or includes one built after it. The check
# runs from a copy in each tree's scripts/, as it does in the real one.
set -uo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-layers.sh"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir "$root/scripts" && cp "$check" "$root/scripts/"
failures=0

# Writes a tree: low's CMakeLists.txt line, high's, and one include line in low's source.
tree() {
  rm -rf "$root/src" && mkdir -p "$root/src/low" "$root/src/high"
  printf 'set(NORVATEK_FOLDERS low\n    high)\n' >"$root/CMakeLists.txt"
  echo "$1" >"$root/src/low/CMakeLists.txt"
  echo "$2" >"$root/src/high/CMakeLists.txt"
  printf '%s\nint low();\n' "$3" >"$root/src/low/Low.h"
  printf '#include "low/Low.h"\nint high();\n' >"$root/src/high/High.h"
}
# expect <exit code> <text the report must hold, or empty> <case>
expect() {
  local out rc
  out=$(bash "$root/scripts/check-layers.sh" 2>&1)
  rc=$?
  if [[ $rc -ne $1 || ( -n $2 && $out != *"$2"* ) ]]; then
    echo "FAILED: $3 (exit $rc): $out"
    failures=$((failures + 1))
  fi
}

tree 'norvatek_library(low DEPS fmt::fmt)  # not norvatek_high' 'norvatek_library(high DEPS norvatek_low)' ''
expect 0 '' 'a tree in building order'

tree 'norvatek_library(low DEPS norvatek_high)' 'norvatek_library(high DEPS norvatek_low)' ''
expect 1 'src/low/CMakeLists.txt links norvatek_high, which is not built before low' 'a link against the order'

tree 'target_link_libraries(norvatek_low PUBLIC norvatek_high)' 'norvatek_library(high DEPS norvatek_low)' ''
expect 1 'links norvatek_high' 'a plain target_link_libraries against the order'

tree 'norvatek_library(low)  # norvatek_high' 'norvatek_library(high DEPS norvatek_low)' '#include "high/High.h"'
expect 1 'includes high/, which low does not declare' 'an include of a later library'

exit $((failures > 0))
