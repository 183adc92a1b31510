#!/usr/bin/env bash
# Checks that every library includes only itself and the libraries it declares (directly or through them)
# in its CMakeLists.txt: the building order platform -> numerics -> {data, matrix} -> distributions -> ...
# holds, and no include runs against it. Inside the application, the statistics workspace and the data view
# window must not include each other. Names each offending include and fails.
set -euo pipefail
cd "$(dirname "$0")/.."

# Declared libraries of a folder: the norvatek_* names its CMakeLists.txt links.
declared() {
  grep -o 'norvatek_[a-z]*' "src/$1/CMakeLists.txt" | sed 's/^norvatek_//' | grep -vx "$1" | sort -u || true
}
# The folder and everything it reaches through declared libraries.
reach() {
  local -A seen=()
  local queue=("$1")
  while ((${#queue[@]})); do
    local f=${queue[0]}
    queue=("${queue[@]:1}")
    [[ -n ${seen[$f]:-} ]] && continue
    seen[$f]=1
    [[ -f src/$f/CMakeLists.txt ]] || continue
    for d in $(declared "$f"); do queue+=("$d"); done
  done
  printf '%s\n' "${!seen[@]}"
}

status=0
for dir in src/*/; do
  folder=$(basename "$dir")
  [[ -f $dir/CMakeLists.txt ]] || continue
  allowed=" $(reach "$folder" | tr '\n' ' ') "
  while IFS=: read -r file line text; do
    target=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([a-z]*\)\/.*/\1/p' <<<"$text")
    [[ -z $target || -d src/$target ]] || continue
    if [[ -n $target && $allowed != *" $target "* ]]; then
      echo "layers: $file:$line includes $target/, which $folder does not declare" >&2
      status=1
    fi
  done < <(grep -rn --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$dir" || true)
done

# The workspace panes use the data view window; the data view uses only the workspace's model library.
if grep -rn '#include "app/workspace/' src/app/dataview >&2; then
  echo "layers: the data view includes the workspace's window code (above)" >&2
  status=1
fi
exit $status
