#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own.
# Layers, lowest first: platform, services, state, startup|menu|combat|multiplayer, bot, scenes.
# The game layers reach services only through the client interfaces in platform/: only
# the apps (and tests) include services/ to wire an implementation.
set -euo pipefail
cd "$(dirname "$0")/.."

rank() {
  case "$1" in
    platform) echo 0 ;; services) echo 1 ;; state) echo 2 ;;
    startup|menu|combat|multiplayer) echo 3 ;; bot) echo 4 ;; scenes) echo 5 ;; *) echo -1 ;;
  esac
}

status=0
while IFS= read -r file; do
  layer=${file#src/}; layer=${layer%%/*}
  own=$(rank "$layer")
  while IFS= read -r inc; do
    target=${inc%%/*}
    r=$(rank "$target")
    [[ $r -lt 0 ]] && continue
    if [[ $r -gt $own || ( $target == services && $own -ge 2 ) ]]; then
      echo "$file includes $inc (layer $target is not below $layer)"
      status=1
    fi
  done < <(grep -oE '^#include "[^"]+"' "$file" | sed -E 's/#include "([^"]+)"/\1/')
done < <(git ls-files 'src/*.h' 'src/*.cpp')
exit $status
