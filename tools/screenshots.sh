#!/bin/sh
# Takes the README's screenshots of the real scenes under Xvfb with Mesa's software renderer:
# menu screens through the console's clicks, level moments from the autopilot's run in the
# window (its fixed frame time makes every moment the same from one run to the next).
# Usage: tools/screenshots.sh [OUT_DIR] (default docs/screenshots); needs build/app/busroute.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs/screenshots}
game=$root/build/app/busroute
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
x() { xvfb-run -a -s "-screen 0 1280x720x24" "$@"; }

# NAME [FLAGS]: console commands on stdin, then the screenshot.
console_shot() {
  name=$1
  shift
  rm -rf "$work/data"
  rm -f "$out/$name.png"  # the console writes only new files
  { cat; echo "screenshot $out/$name.png"; echo quit; } | x "$game" console --window --data-dir "$work/data" "$@" >/dev/null
}
# MODE LEVEL REAL_SECONDS NAME
autoplay_shot() {
  rm -rf "$work/data"
  x "$game" --autoplay --window --mode "$1" --level "$2" --car 1 --screenshot "$out/$4.png" --screenshot-at "$3" \
    --data-dir "$work/data" >/dev/null
}
# MODE LEVEL REAL_SECONDS NAME: the level left to itself, nobody at the wheel.
start_shot() {
  rm -rf "$work/data"
  x "$game" --start Bus1_GamePlayScene --mode "$1" --level "$2" --car 1 --screenshot "$out/$4.png" --screenshot-at "$3" \
    --data-dir "$work/data" >/dev/null
}
# MODE LEVEL NAME: the level through the console, the bus driven at full throttle with the
# wheel held to the right until it has met what stands beside the street.
crash_shot() {
  printf '%s\n' "advance 25" "click /GamePlay/ObjectivePanel/CloseButton" "advance 1" "click /GamePlay/EngineButton" \
    "drive 1 0.8" "advance 12" | console_shot "$3" --start Bus1_GamePlayScene --mode "$1" --level "$2" --car 1
}
# Four outdoor levels open and some coins, then the outdoor mode's level page.
to_levels() {
  printf '%s\n' "setpref levels 4" "setpref coins 12500" "advance 4" "click /Canvas/MainMenuPanel/PlayButton" "advance 1" \
    "click /Canvas/CarSelecitonPanel/SelectButton" "advance 1" "click /Canvas/ModeSelectionPanel/OutdoorButton"
}

echo "advance 4" | console_shot menu
printf '%s\n' "advance 4" "click /Canvas/MainMenuPanel/PlayButton" "advance 1" "click /Canvas/CarSelecitonPanel/Right" \
  "advance 1" | console_shot showroom-locked-vehicle
{ to_levels; echo "advance 1"; } | console_shot loading-countdown
{ to_levels; echo "advance 8"; } | console_shot level-page-locks
autoplay_shot 1 1 20 cutscene-mode1
autoplay_shot 1 1 53 driving-mode1-level1
autoplay_shot 1 2 20 night-rain-mode1-level2
autoplay_shot 2 1 37 stop-door-passengers-mode2
autoplay_shot 2 1 146 level-complete-mode2
start_shot 2 3 3 objective-mode2-level3
# The four buses in the showroom, each on its stand.
for n in 1 2 3 4; do
  { printf '%s\n' "setpref coins 60000" "advance 4" "click /Canvas/MainMenuPanel/PlayButton" "advance 1"
    i=1
    while [ "$i" -lt "$n" ]; do printf '%s\n' "click /Canvas/CarSelecitonPanel/Right" "advance 1"; i=$((i + 1)); done
    echo "advance 2"; } | console_shot "showroom-bus$n"
done
autoplay_shot 1 7 75 night-street-mode1-level7
autoplay_shot 1 9 70 rain-mode1-level9
autoplay_shot 2 1 60 indoor-hall-mode2-level1
autoplay_shot 1 1 48 stop-shelter-mode1-level1
crash_shot 1 1 bus-against-building-mode1
echo "screenshots in $out"
