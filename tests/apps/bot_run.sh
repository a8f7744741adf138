#!/usr/bin/env bash
# End to end, as a player runs it: on a fresh data folder the bot wins the first level of a
# mode; the save files hold the next level's unlock and the backend the level's diamonds,
# kills and mission count; a second process on the same folder continues with the next level.
# Usage: bot_run.sh BRAKMOOR campaign|survival WORKDIR
set -euo pipefail
exe=$1 mode=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
data=$work/data

fail() { echo "FAIL: $*" >&2; exit 1; }
compact() { tr -d ' \n'; }
# The value of a numeric member of a compact JSON text.
number() { sed -nE "s/.*\"$2\":(-?[0-9]+).*/\1/p" <<<"$1"; }

if [[ $mode == campaign ]]; then
  first=Level1.1 second=Level1.2 unlocks=Campchap1 stats=Camp
else
  first=Level1.1.1 second=Level1.2.1 unlocks=Survchap1 stats=Surv
fi

# A run of one level; its report must name `level`, won.
play() {
  local name=$1 level=$2
  "$exe" --data "$data" -q --bot --bot-mode "$mode" --bot-levels 1 --report "$work/$name.json" >"$work/$name.out" ||
    fail "$name run: exit status $? ($(cat "$work/$name.out"))"
  grep -Eq "^$level +won +missions " "$work/$name.out" || fail "$name run printed: $(cat "$work/$name.out")"
  local report
  report=$(compact <"$work/$name.json")
  [[ $report == "[{\"level\":\"$level\",\"result\":\"won\","* ]] || fail "$name report: $report"
  echo "$report"
}
unlocked() {
  local saves
  saves=$("$exe" save dump "$data"/*.dat) || fail "save dump: exit status $?"
  saves=$(compact <<<"$saves")
  [[ $saves == *"\"name\":\"$unlocks\",\"type\":\"Boolean[]\",\"value\":[$1]"* ]] ||
    fail "the level save does not hold $unlocks = [$1]"
}
backend_stats() {
  local player
  player=$("$exe" backend players --data "$data" | compact | sed -nE 's/.*"playerId":"([0-9A-F]+)".*/\1/p')
  [[ -n $player ]] || fail "no player on the backend"
  "$exe" backend stats "$player" --data "$data" | compact
}

report1=$(play first "$first")
unlocked "true,true,false,false,false,false"
stats1=$(backend_stats)
diamonds1=$(number "$report1" diamonds)
kills1=$(number "$report1" kills)
[[ $diamonds1 -gt 0 ]] || fail "the first level paid no diamonds: $report1"
[[ $(number "$stats1" Diamond) == "$diamonds1" ]] || fail "backend diamonds: $stats1, report: $report1"
[[ $(number "$stats1" "${stats}Kills") == "$kills1" ]] || fail "backend kills: $stats1, report: $report1"
[[ $(number "$stats1" "${stats}Missions") == 1 ]] || fail "backend missions: $stats1"

# A second process continues where the first stopped, on the backend's diamonds.
report2=$(play second "$second")
unlocked "true,true,true,false,false,false"
stats2=$(backend_stats)
diamonds2=$(number "$report2" diamonds)
[[ $(number "$stats2" Diamond) == $((diamonds1 + diamonds2)) ]] || fail "backend diamonds after two levels: $stats2"
[[ $(number "$stats2" "${stats}Missions") == 2 ]] || fail "backend missions after two levels: $stats2"
echo "ok: $mode $first then $second"
