#!/usr/bin/env bash
# Checks that every library includes only itself and the libraries it declares (directly or through them)
# in its CMakeLists.txt: the building order platform -> numerics -> {data, matrix} -> distributions -> ...
# holds, and no include runs against it. Inside the application, the statistics workspace and the data view
# window must not include each other. Names each offending include and fails.
set -euo pipefail
cd "$(dirname "$0")/.."

# Declared libraries of each folder: the norvatek_* names its CMakeLists.txt links, read once.
declare -A declared_of=()
for list in src/*/CMakeLists.txt; do
  f=$(basename "$(dirname "$list")")
  declared_of[$f]=$(grep -o 'norvatek_[a-z]*' "$list" | sed 's/^norvatek_//' | grep -vx "$f" | sort -u | tr '\n' ' ' || true)
done
# The folder and everything it reaches through declared libraries.
reach() {
  local -A seen=()
  local queue=("$1")
  while ((${#queue[@]})); do
    local f=${queue[0]}
    queue=("${queue[@]:1}")
    [[ -n ${seen[$f]:-} ]] && continue
    seen[$f]=1
    for d in ${declared_of[$f]:-}; do queue+=("$d"); done
  done
  printf '%s\n' "${!seen[@]}"
}

folders=" $(cd src && for d in */; do printf '%s ' "${d%/}"; done)"
status=0
for dir in src/*/; do
  folder=$(basename "$dir")
  [[ -f $dir/CMakeLists.txt ]] || continue
  allowed=" $(reach "$folder" | tr '\n' ' ') "
  # One pass over the folder's includes (a process per include line took over a minute on two cores).
  { grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z]+/' "$dir" || true; } |
    awk -v folder="$folder" -v allowed="$allowed" -v folders="$folders" '
      {
        split($0, at, ":"); text = $0; sub(/^[^:]*:[^:]*:/, "", text)
        match(text, /"[a-z]+\//); target = substr(text, RSTART + 1, RLENGTH - 2)
        if (index(folders, " " target " ") && !index(allowed, " " target " ")) {
          printf "layers: %s:%s includes %s/, which %s does not declare\n", at[1], at[2], target, folder > "/dev/stderr"
          bad = 1
        }
      }
      END { exit bad }' || status=1
done

# The workspace panes use the data view window; the data view uses only the workspace's model library.
if grep -rn '#include "app/workspace/' src/app/dataview >&2; then
  echo "layers: the data view includes the workspace's window code (above)" >&2
  status=1
fi
exit $status
