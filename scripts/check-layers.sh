#!/usr/bin/env bash
# Fails when a source file under src/ includes a header of a layer above its own.
#
# Layers, lowest first (a layer may include its own headers and those of the layers below):
#   platform < services < state < startup < combat < multiplayer < menu < bot < scenes
# - services/ depends on platform/ only; the game layers (state and above) reach the services
#   through the client interfaces in platform/clients/, and only the apps and tests include services/
#   to wire an implementation.
# - combat needs nothing of the menu or of online play; multiplayer (matchmaking, chat) reaches
#   the menu's central object only through multiplayer/menu_host.h, which the menu implements;
#   the menu shows combat's rifle stats and the room and chat panels; the bot drives the menu
#   and the levels; the scene builders put everything together.
#
# Every file under src/ is read, whether git knows it yet or not, and every include form:
# `#include "a/b.h"`, `  #  include "a/b.h"`, `#include <a/b.h>`, and paths relative to the
# including file (`"../a/b.h"`, `"b.h"` next to it). A source file outside the layer folders
# is an error too, so a new folder gets a rank before it gets code.
#
# Usage: scripts/check-layers.sh [ROOT]    (ROOT: the tree to check, the project by default)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

layers=(platform services state startup combat multiplayer menu bot scenes)
declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

# Sets REPLY to PATH with "." and ".." parts resolved ("src/menu/../state/a.h" -> "src/state/a.h").
normalize() {
  local part
  local -a parts out=()
  IFS=/ read -ra parts <<<"$1"
  for part in "${parts[@]}"; do
    case $part in
      '' | .) ;;
      ..) if [[ ${#out[@]} -gt 0 && ${out[-1]} != .. ]]; then unset 'out[-1]'; else out+=(..); fi ;;
      *) out+=("$part") ;;
    esac
  done
  local IFS=/
  REPLY="${out[*]}"
}

status=0
fail() {
  echo "$*"
  status=1
}

[[ -d src ]] || { echo "check-layers: no src/ folder in $PWD" >&2; exit 2; }

# Source files outside the layer folders.
while IFS= read -r -d '' file; do
  rel=${file#src/}
  layer=${rel%%/*}
  if [[ $rel != */* ]]; then
    fail "$file is not in a layer folder (layers: ${layers[*]})"
  elif [[ -z ${rank[$layer]+x} ]]; then
    fail "$file is in src/$layer, which is not a layer (layers: ${layers[*]}; give it a rank here)"
  fi
done < <(find src -type f \( -name '*.h' -o -name '*.hh' -o -name '*.hpp' -o -name '*.inl' -o -name '*.c' \
  -o -name '*.cc' -o -name '*.cpp' -o -name '*.cxx' -o -name '*.in' \) -print0)

include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^">]+)[">]'
while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  line=${rest%%:*}
  text=${rest#*:}
  [[ $text =~ $include_re ]] || continue
  form=${BASH_REMATCH[1]}
  inc=${BASH_REMATCH[2]}
  rel=${file#src/}
  own=${rel%%/*}
  [[ -n ${rank[$own]+x} ]] || continue  # reported above

  # Where the include leads: next to the file for a quoted relative path or a quoted name
  # found there, otherwise from src/ (the include root).
  if [[ $form == '"' && ($inc == ./* || $inc == ../* || -e "${file%/*}/$inc") ]]; then
    normalize "${file%/*}/$inc"
  else
    normalize "src/$inc"
  fi
  path=$REPLY
  if [[ $path != src/* ]]; then
    [[ $form == '"' ]] && fail "$file:$line includes $inc, which leads out of src/ ($path)"
    continue
  fi
  target=${path#src/}
  target=${target%%/*}
  [[ -n ${rank[$target]+x} ]] || continue  # not one of ours (<map>, <boost/...>)
  if ((rank[$target] > rank[$own])); then
    fail "$file:$line includes $inc (layer $target is not below $own)"
  elif [[ $target == services && $own != services ]] && ((rank[$own] >= rank[state])); then
    fail "$file:$line includes $inc (game code reaches services only through the interfaces in platform/clients/)"
  fi
done < <(grep -rHnIE '^[[:space:]]*#[[:space:]]*include' src || true)
exit $status
