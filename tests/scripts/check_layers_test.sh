#!/usr/bin/env bash
# The layer check on a small tree made here (not under git, so every file counts as new):
# each case adds one file and says whether the check must pass or fail; last, the project's
# own tree must pass.
#   usage: tests/scripts/check_layers_test.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
project=$(cd "$here/../.." && pwd)
check="$project/scripts/check-layers.sh"

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
for h in platform/p.h services/rooms/r.h state/s.h startup/u.h combat/c.h multiplayer/m.h menu/n.h bot/b.h \
  scenes/z.h; do
  mkdir -p "$tree/src/$(dirname "$h")"
  echo '#pragma once' >"$tree/src/$h"
done

failures=0
# case FILE EXPECT LINE: FILE (under src/) holds LINE; EXPECT is pass or fail.
case_() {
  local file=$1 expect=$2 text=$3 out rc
  mkdir -p "$tree/src/$(dirname "$file")"
  printf '%s\n' "$text" >"$tree/src/$file"
  out=$("$check" "$tree" 2>&1)
  rc=$?
  rm -f "$tree/src/$file"
  if [[ $expect == pass && $rc -ne 0 ]] || [[ $expect == fail && ($rc -ne 1 || $out != *"src/$file"*) ]]; then
    echo "FAILED: src/$file with '$text': expected $expect, got exit $rc: $out"
    failures=$((failures + 1))
  fi
}

# Each include form reaching upwards is caught ...
case_ multiplayer/a.cpp fail '#include "menu/n.h"'
case_ multiplayer/a.cpp fail '#  include "menu/n.h"'
case_ multiplayer/a.cpp fail '   #include "menu/n.h"'
case_ multiplayer/a.cpp fail '#include <menu/n.h>'
case_ multiplayer/a.cpp fail '#include "../menu/n.h"'
case_ multiplayer/deep/a.cpp fail '#include "../../menu/n.h"'
case_ multiplayer/a.cpp fail '#include "./../menu/n.h"'
# ... and so is each step of the order, and services from game code.
case_ platform/a.cpp fail '#include "services/rooms/r.h"'
case_ services/a.cpp fail '#include "state/s.h"'
case_ state/a.cpp fail '#include "startup/u.h"'
case_ startup/a.cpp fail '#include "combat/c.h"'
case_ combat/a.cpp fail '#include "multiplayer/m.h"'
case_ combat/a.cpp fail '#include "menu/n.h"'
case_ menu/a.cpp fail '#include "bot/b.h"'
case_ bot/a.cpp fail '#include "scenes/z.h"'
case_ state/a.cpp fail '#include "services/rooms/r.h"'
case_ scenes/a.cpp fail '#include "services/rooms/r.h"'
case_ menu/a.cpp fail '#include "../../apps/x.h"'
# A source file outside the layers, or in the root of src/.
case_ extra/a.cpp fail '#include "platform/p.h"'
case_ a.cpp fail ''

# Downward, sideways within a layer, and not ours: allowed.
case_ menu/a.cpp pass '#include "multiplayer/m.h"'
case_ menu/a.cpp pass '#include <combat/c.h>'
case_ multiplayer/a.cpp pass '#include "m.h"'
case_ multiplayer/a.cpp pass '#include "../state/s.h"'
case_ services/rooms/a.cpp pass '#include "services/rooms/r.h"'
case_ scenes/a.cpp pass '#include "menu/n.h"'
case_ platform/a.cpp pass '#include <map>'
case_ multiplayer/a.cpp pass '// #include "menu/n.h" (a comment)'

if ! out=$("$check" "$project" 2>&1); then
  echo "FAILED: the project's tree: $out"
  failures=$((failures + 1))
fi

if ((failures)); then
  echo "$failures case(s) failed"
  exit 1
fi
echo "all layer cases passed"
