#!/usr/bin/env bash
# The Prometheus configuration and alert rules in deploy/: promtool checks their syntax and
# runs the rules' unit tests. Without promtool the check says so and is skipped (77).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if ! command -v promtool >/dev/null; then
  echo "promtool is not installed (scripts/deps.sh installs it): deploy/ NOT CHECKED"
  exit 77
fi
promtool check config "$here/../../deploy/prometheus.yml"
promtool check rules "$here/../../deploy/brakmoor-alerts.yml"
cd "$here" && promtool test rules alerts_test.yml
