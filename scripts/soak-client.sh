#!/usr/bin/env bash
# Lets the autopilot play for a long while against the embedded server and its bots, first
# headless (ten minutes of paced frames: 36000 at 60 a second), then windowed under a virtual
# display (two minutes). Every minute it reports the client's resident memory (from /proc)
# and the number of entities (from a state dump). A run passes when the client exits 0, logs
# no error line beyond the expected ones, and its player died and was relived at least once.
# Not part of CI.
#
# Usage: scripts/soak-client.sh [--build DIR] [--minutes N] [--window-minutes N] [--bots N]
#          [--seed N]
#   --build DIR          the build to run (default build/asan)
#   --minutes N          headless minutes (default 10; 0 skips)
#   --window-minutes N   windowed minutes under xvfb-run (default 2; 0 skips)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/asan"
minutes=10
window_minutes=2
bots=6
seed=1

while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --minutes) minutes=$2; shift 2 ;;
    --window-minutes) window_minutes=$2; shift 2 ;;
    --bots) bots=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    *) echo "soak-client: unknown argument $1" >&2; exit 2 ;;
  esac
done
for number in "$minutes" "$window_minutes" "$bots" "$seed"; do
  case "$number" in ''|*[!0-9]*) echo "soak-client: '$number' is not a number" >&2; exit 2 ;; esac
done

client="$build/bin/blastgrid"
if [ ! -x "$client" ]; then
  echo "soak-client: $client is missing; build first" >&2
  exit 1
fi

work=$(mktemp -d)
child=""
cleanup() {
  if [ -n "$child" ]; then
    kill "$child" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# A copy of the assets whose embedded server takes free ports, so that no other client's
# server on the machine answers on the default ones and is joined instead.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
cp -r "$root/assets" "$work/assets"
python3 - "$work/assets/config/client.json" "$(free_port)" "$(free_port)" <<'PY'
import json, sys
path, http, game = sys.argv[1:]
settings = json.load(open(path))
settings.update(httpPort=int(http), gamePort=int(game), embeddedServer=True)
json.dump(settings, open(path, "w"))
PY

# Lines that a healthy run may log at error level; everything else fails the run.
expected_errors='rank item not found '

# The script names the new player, then dumps the state once a minute for `minutes`.
write_script() {
  local mode=$1 count=$2 name=$3 file="$work/$1.script"
  {
    echo "wait-form Assets/ProjectRes/UI/UISetNamePanel.morv 120"
    echo "type UISetNamePanel/NameField $name"
    echo "press UISetNamePanel/ConfirmBtn"
    echo "wait-form Assets/ProjectRes/UI/UIGame.morv 120"
    for minute in $(seq 1 "$count"); do
      echo "frames 3600"
      echo "dump-state $work/$mode-$minute.json"
    done
  } > "$file"
  echo "$file"
}

# Prints the minute's figures once its dump is there; returns when the client has gone.
watch_run() {
  local mode=$1 count=$2 pid=$3 minute=1
  while kill -0 "$pid" 2>/dev/null; do
    local dump="$work/$mode-$minute.json"
    if [ -s "$dump" ] && python3 -c 'import json,sys; json.load(open(sys.argv[1]))' "$dump" 2>/dev/null; then
      local rss
      rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo "?")
      python3 - "$dump" "$mode" "$minute" "$rss" <<'PY'
import json, sys
dump, mode, minute, rss = sys.argv[1:]
state = json.load(open(dump))
pilot = state.get("autopilot") or {}
ads = state.get("ads") or {}
print(f"{mode} minute {minute}: rss {int(rss) // 1024 if rss.isdigit() else rss} MB, "
      f"entities {len(state.get('entities', []))}, bombs {pilot.get('bombs')}, "
      f"deaths {pilot.get('deaths')}, relives {pilot.get('relives')}, "
      f"rewards {ads.get('rewards')}, intent {pilot.get('intent')}", flush=True)
PY
      minute=$((minute + 1))
      [ "$minute" -gt "$count" ] && break
    fi
    sleep 1
  done
}

# Passes when the run exited 0, logged no unexpected error line, and died and relived.
judge() {
  local mode=$1 count=$2 status=$3 log=$4 failed=0
  if [ "$status" -ne 0 ]; then
    echo "soak-client: $mode run exited $status" >&2
    failed=1
  fi
  local errors
  errors=$(grep -E '\[error\]|ERROR: AddressSanitizer|runtime error:' "$log" |
             grep -vF "$expected_errors" || true)
  if [ -n "$errors" ]; then
    echo "soak-client: $mode run logged unexpected errors:" >&2
    echo "$errors" | head -20 >&2
    failed=1
  fi
  local last="$work/$mode-$count.json"
  if [ ! -s "$last" ]; then
    echo "soak-client: $mode run left no last dump" >&2
    return 1
  fi
  python3 - "$last" "$mode" <<'PY' || failed=1
import json, sys
state = json.load(open(sys.argv[1]))
pilot, ads = state.get("autopilot") or {}, state.get("ads") or {}
deaths, rewards = pilot.get("deaths", 0), ads.get("rewards", 0)
print(f"{sys.argv[2]}: {pilot.get('bombs')} bombs, {pilot.get('skills')} skills, "
      f"{deaths} deaths, {pilot.get('relives')} relive presses, {rewards} advert rewards")
if deaths < 1 or rewards < 1:
    print(f"soak-client: {sys.argv[2]} run did not die and relive", file=sys.stderr)
    sys.exit(1)
PY
  return $failed
}

run() {
  local mode=$1 count=$2 script log status
  # Names are short: six characters at most.
  script=$(write_script "$mode" "$count" "Soak${mode:0:1}")
  log="$work/$mode.log"
  local args=(--autopilot --seed "$seed" --bots "$bots" --assets "$work/assets"
              --settings "$work/$mode-settings.json" --device-id "soak-$mode-$$"
              --script "$script")
  echo "soak-client: $mode, $count minutes, seed $seed, $bots bots"
  if [ "$mode" = headless ]; then
    XDG_DATA_HOME="$work/data-$mode" "$client" --headless "${args[@]}" > "$log" 2>&1 &
  else
    XDG_DATA_HOME="$work/data-$mode" xvfb-run -a -s "-screen 0 1280x720x24" \
      "$client" --mute "${args[@]}" > "$log" 2>&1 &
  fi
  child=$!
  # Under xvfb-run the client is a grandchild: follow its own process for the memory.
  local pid=$child
  if [ "$mode" != headless ]; then
    for _ in $(seq 1 50); do
      # Anchored at the client's path: xvfb-run's own shell carries the same arguments.
      pid=$(pgrep -n -f -- "^$client .*--device-id soak-$mode-$$" | head -1 || true)
      [ -n "$pid" ] && break
      sleep 0.2
    done
    pid=${pid:-$child}
  fi
  watch_run "$mode" "$count" "$pid"
  set +e
  wait "$child"
  status=$?
  set -e
  child=""
  judge "$mode" "$count" "$status" "$log"
}

result=0
if [ "$minutes" -gt 0 ]; then
  run headless "$minutes" || result=1
fi
if [ "$window_minutes" -gt 0 ]; then
  run windowed "$window_minutes" || result=1
fi
if [ "$result" -eq 0 ]; then
  echo "soak-client: passed"
else
  echo "soak-client: FAILED"
fi
exit $result
