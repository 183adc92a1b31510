#!/usr/bin/env bash
# Checks that a fresh machine gets everything the build used: every package that owns a CMake package
# configuration the configure step found (the *_DIR entries of CMakeCache.txt, and the libraries
# pkg-config found) or a shared library the built programs and modules load (ldd) must be in the hard-dependency
# closure of scripts/install-deps.sh's list (recommended and suggested packages are not installed there).
# Names each package that is missing and fails; run after the build.
#   scripts/check-install-closure.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cache="$build/CMakeCache.txt"
[ -f "$cache" ] || { echo "install-closure: $cache is missing; build first" >&2; exit 1; }

mapfile -t listed < <(bash scripts/install-deps.sh --list)
closure=$(mktemp)
needed=$(mktemp)
trap 'rm -f "$closure" "$needed"' EXIT
# Package names of the closure: the header line of each package and the targets of its (pre-)dependencies.
apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
    --no-enhances "${listed[@]}" 2>/dev/null |
  sed -n -e 's/^\([^ <][^ ]*\)$/\1/p' -e 's/^ *\(Pre\)\{0,1\}Depends: \([^ <][^ ]*\)$/\2/p' |
  sed 's/:.*$//' | sort -u >"$closure"

# The files to look up: CMake package configurations (the config file inside each *_DIR folder), the
# libraries pkg-config found and the shared libraries the built programs and their modules (*.so) load, at
# start or on first use (the cache's *_LOADED_ON_FIRST_USE lists, with what those libraries load).
files=$(mktemp)
trap 'rm -f "$closure" "$needed" "$files"' EXIT
sed -n 's/^\([A-Za-z0-9_]*\)_DIR:PATH=\(.*\)$/\1 \2/p' "$cache" | sort -u | while read -r name dir; do
  [ -d "$dir" ] || continue
  lower=$(echo "$name" | tr '[:upper:]' '[:lower:]')
  for config in "$dir/${name}Config.cmake" "$dir/${lower}-config.cmake"; do
    if [ -f "$config" ]; then echo "$config"; break; fi
  done
done >>"$files"
sed -n 's/^pkgcfg_lib_[^:]*:FILEPATH=\(\/.*\)$/\1/p' "$cache" >>"$files"
find "$build" -type f -executable \( -path '*/tests/*' -o -path '*/src/*' -o -path '*/bench/*' -o -path '*/fuzz/*' \) \
    ! -path '*/CMakeFiles/*' \( ! -name '*.*' -o -name '*.so' \) 2>/dev/null |
  while read -r program; do
    ldd "$program" 2>/dev/null | sed -n 's/.*=> \(\/[^ ]*\) .*/\1/p'
  done >>"$files"
sed -n 's/^[A-Za-z0-9_]*_LOADED_ON_FIRST_USE:INTERNAL=\(.*\)$/\1/p' "$cache" | tr ';' '\n' |
  while read -r library; do
    [ -n "$library" ] || continue
    echo "$library"
    ldd "$library" 2>/dev/null | sed -n 's/.*=> \(\/[^ ]*\) .*/\1/p'
  done >>"$files"

# Each file by its own path and its resolved one, under /usr and without (merged /usr), looked up in the
# file lists of the installed packages in one pass.
sort -u "$files" | while read -r f; do
  [ -n "$f" ] || continue
  real=$(readlink -f "$f")
  printf '%s\t%s\n%s\t%s\n%s\t%s\n%s\t%s\n' "$f" "$f" "$real" "$f" "${real#/usr}" "$f" "/usr${real}" "$f"
done >"$needed.paths"
awk -F'\t' 'FNR == NR { wanted[$1] = $2; next }
     ($0 in wanted) && !(wanted[$0] in seen) {
       pkg = FILENAME; sub(/^.*\//, "", pkg); sub(/\.list$/, "", pkg); sub(/:.*$/, "", pkg)
       seen[wanted[$0]] = 1; print pkg, wanted[$0] }' "$needed.paths" /var/lib/dpkg/info/*.list >"$needed"
rm -f "$needed.paths"

missing=0
while read -r pkg what; do
  if ! grep -qx "$pkg" "$closure"; then
    echo "install-closure: $pkg (owner of $what) is not installed by scripts/install-deps.sh" >&2
    missing=1
  fi
done < <(sort -u -k1,1 "$needed")
if [ "$missing" -ne 0 ]; then
  echo "install-closure: add the packages named above to scripts/install-deps.sh" >&2
  exit 1
fi
echo "install-closure: every package the build used is installed by scripts/install-deps.sh"
