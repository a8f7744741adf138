#!/usr/bin/env bash
# The systemd units in deploy/, checked by systemd-analyze verify on a copy whose ExecStart
# names the server just built (verify wants the program to exist). Any remark fails the check.
# Without systemd-analyze the check says so and is skipped (77).
# Usage: tests/deploy/check-units.sh PATH-TO-BUILT-brakmoor-server
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
server="${1:?the built brakmoor-server}"
if ! command -v systemd-analyze >/dev/null; then
  echo "systemd-analyze is not installed: deploy/*.service NOT CHECKED"
  exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
for unit in "$here"/../../deploy/*.service; do
  copy="$work/$(basename "$unit")"
  sed "s#/usr/local/bin/brakmoor-server#$server#" "$unit" > "$copy"
  said="$(systemd-analyze verify --man=no "$copy" 2>&1)" || status=1
  if [[ -n "$said" ]]; then
    echo "$(basename "$unit"):"
    echo "$said"
    status=1
  fi
done
[[ $status -eq 0 ]] && echo "deploy/*.service verified"
exit $status
