#!/usr/bin/env bash
# Replays the hardening attacks (1-6 on the game port, 8-10 on HTTP) against a server on
# loopback, one after the other, while an honest player logs in, verifies, names, enters,
# moves and reads the rank board every 5 s. Reports, per attack, the attack's figures, the
# honest rounds that passed and the server's peak resident memory (goal: under 300 MB).
#
# Without --pid it starts the server of the build (with a soft limit of 1024 descriptors, a
# database in a temporary folder and --bots) and stops it at the end. Not part of CI.
#
# Usage: scripts/attack-server.sh [--seconds N] [--attacks "1 2 3 4 5 6 8 9 10"]
#          [--build DIR] [--bots N] [--load CLIENTS]
#          [--pid PID --http-port PORT --game-port PORT]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=60
attacks="1 2 3 4 5 6 8 9 10"
build="$root/build/default"
bots=50
load=0
pid=""
http_port=18180
game_port=18190

while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --attacks) attacks=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --bots) bots=$2; shift 2 ;;
    --load) load=$2; shift 2 ;;
    --pid) pid=$2; shift 2 ;;
    --http-port) http_port=$2; shift 2 ;;
    --game-port) game_port=$2; shift 2 ;;
    -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
    *) echo "attack-server: unknown argument $1" >&2; exit 2 ;;
  esac
done
case "$seconds" in ''|*[!0-9]*) echo "attack-server: --seconds takes a number" >&2; exit 2 ;; esac

bin="$build/bin"
for tool in blastgrid-attack blastgrid-server blastgrid-load; do
  if [ ! -x "$bin/$tool" ]; then
    echo "attack-server: $bin/$tool is missing; build first" >&2
    exit 1
  fi
done

work=$(mktemp -d)
started=""
background=()
cleanup() {
  for job in "${background[@]}"; do
    kill "$job" 2>/dev/null || true
  done
  if [ -n "$started" ]; then
    kill "$started" 2>/dev/null || true
    wait "$started" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

if [ -z "$pid" ]; then
  (
    ulimit -Sn 1024
    exec "$bin/blastgrid-server" --http-port "$http_port" --game-port "$game_port" \
      --db "$work/server.db" --bots "$bots"
  ) >"$work/server.log" 2>&1 &
  started=$!
  pid=$started
  for _ in $(seq 50); do
    grep -q "^game " "$work/server.log" 2>/dev/null && break
    sleep 0.1
  done
  if ! grep -q "^game " "$work/server.log"; then
    echo "attack-server: the server did not start:" >&2
    cat "$work/server.log" >&2
    exit 1
  fi
fi

rss_kb() {
  awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0
}

echo "server pid $pid, http $http_port, game $game_port; ${seconds} s per attack"
echo "server RSS at start: $(( $(rss_kb) / 1024 )) MB"
if [ "$load" -gt 0 ]; then
  total=$(( seconds * $(echo "$attacks" | wc -w) + 30 ))
  "$bin/blastgrid-load" --http-port "$http_port" --game-port "$game_port" --clients "$load" \
    --threads 4 --seconds "$(( total < 600 ? total : 600 ))" >"$work/load.txt" 2>&1 &
  background+=($!)
  # Its players log in before the first attack starts.
  sleep 10
fi

common=(--http-port "$http_port" --game-port "$game_port" --seconds "$seconds")
results=()
worst=0
for attack in $attacks; do
  "$bin/blastgrid-attack" --honest "${common[@]}" >"$work/honest-$attack.txt" 2>&1 &
  honest=$!
  "$bin/blastgrid-attack" --attack "$attack" "${common[@]}" >"$work/attack-$attack.txt" 2>&1 &
  attacker=$!
  peak=0
  while kill -0 "$attacker" 2>/dev/null; do
    now=$(rss_kb)
    [ "$now" -gt "$peak" ] && peak=$now
    sleep 1
  done
  wait "$attacker" || true
  wait "$honest" || true
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "attack-server: the server died during attack $attack" >&2
    tail -20 "$work/server.log" >&2 || true
    exit 1
  fi
  sleep 3
  [ "$peak" -gt "$worst" ] && worst=$peak
  summary=$(tail -n 1 "$work/attack-$attack.txt")
  honest_line=$(tail -n 1 "$work/honest-$attack.txt")
  failed=$(grep -c "FAILED" "$work/honest-$attack.txt" || true)
  results+=("$summary
    $honest_line; peak RSS $(( peak / 1024 )) MB, after $(( $(rss_kb) / 1024 )) MB")
  echo "${results[-1]}"
  if [ "$failed" -gt 0 ]; then
    grep "FAILED" "$work/honest-$attack.txt" | sed 's/^/    /'
  fi
done

if [ "$load" -gt 0 ]; then
  echo "blastgrid-load ($load clients) during the attacks:"
  wait "${background[0]}" || true
  sed 's/^/    /' "$work/load.txt"
fi
echo "peak server RSS over all attacks: $(( worst / 1024 )) MB (goal: under 300 MB)"
