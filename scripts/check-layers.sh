#!/usr/bin/env bash
# Checks the building order of the libraries under src/ (platform -> numerics -> {data, matrix} ->
# distributions -> ..., as the top-level CMakeLists.txt adds them, the application last): every library links
# (its CMakeLists.txt's target_link_libraries or DEPS) only libraries built before it, and includes only
# itself and the libraries it declares (directly or through them). Inside the application, the statistics
# workspace and the data view window must not include each other. Names each offence and fails.
set -euo pipefail
cd "$(dirname "$0")/.."

# Declared libraries of each folder: the norvatek_* names its CMakeLists.txt links (comments aside), read once.
declare -A declared_of=()
for list in src/*/CMakeLists.txt; do
  f=$(basename "$(dirname "$list")")
  declared_of[$f]=$(sed 's/#.*//' "$list" | grep -o 'norvatek_[a-z]*' | sed 's/^norvatek_//' | grep -vx "$f" | sort -u | tr '\n' ' ' || true)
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

# The building order: the folders of NORVATEK_FOLDERS in the top-level CMakeLists.txt, then the application.
read -r -a order <<<"$(sed -n '/^set(NORVATEK_FOLDERS/,/)/p' CMakeLists.txt | sed 's/^set(NORVATEK_FOLDERS//; s/).*//' | tr '\n' ' ') app"
declare -A rank=()
for i in "${!order[@]}"; do rank[${order[$i]}]=$i; done
for list in src/*/CMakeLists.txt; do
  folder=$(basename "$(dirname "$list")")
  if [[ -z ${rank[$folder]:-} ]]; then
    echo "layers: src/$folder is not in the building order (NORVATEK_FOLDERS in CMakeLists.txt)" >&2
    status=1
    continue
  fi
  for d in ${declared_of[$folder]:-}; do
    [[ $folders == *" $d "* ]] || continue
    if [[ -z ${rank[$d]:-} ]] || ((rank[$d] >= rank[$folder])); then
      echo "layers: $list links norvatek_$d, which is not built before $folder" >&2
      status=1
    fi
  done
done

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
if [[ -d src/app/dataview ]] && grep -rn '#include "app/workspace/' src/app/dataview >&2; then
  echo "layers: the data view includes the workspace's window code (above)" >&2
  status=1
fi
exit $status
