#!/usr/bin/env bash
# Staying in the game through a bad link, for a long while: the build's server runs in a
# network namespace of its own, behind two VDE switches joined by wirefilter (delay 100 ms
# +- 50 ms and 2 % loss, each way), and autopilot clients play against it from the host. Every
# --cut-every seconds nftables cuts the server's ports for --cut-for seconds: "reset" answers
# every packet with a reset (connections break at once), "drop" swallows them (a silent link).
# Reports reconnects, the longest time from a cut to playing again, boxes shown, pawns lost,
# score regressions, and the resident memory of the server and the clients at start and end.
#
# Not part of CI. Needs root, /dev/net/tun, python3 and (Debian):
#   apt-get install vde2 nftables iproute2
#
# Usage: scripts/soak-reconnect.sh [--clients 20] [--minutes 10] [--cut-every 30]
#          [--cut-for 2] [--cut reset|drop] [--bots 6] [--build DIR] [--keep]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
clients=20
minutes=10
cut_every=30
cut_for=2
cut_mode=reset
bots=6
build="$root/build/default"
keep=0

while [ $# -gt 0 ]; do
  case "$1" in
    --clients) clients=$2; shift 2 ;;
    --minutes) minutes=$2; shift 2 ;;
    --cut-every) cut_every=$2; shift 2 ;;
    --cut-for) cut_for=$2; shift 2 ;;
    --cut) cut_mode=$2; shift 2 ;;
    --bots) bots=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    *) echo "soak-reconnect: unknown argument $1" >&2; exit 2 ;;
  esac
done
for number in "$clients" "$minutes" "$cut_every" "$cut_for" "$bots"; do
  case "$number" in ''|*[!0-9]*) echo "soak-reconnect: counts and seconds are whole numbers" >&2; exit 2 ;; esac
done
case "$cut_mode" in reset|drop) ;; *) echo "soak-reconnect: --cut is reset or drop" >&2; exit 2 ;; esac
if [ "$(id -u)" -ne 0 ]; then
  echo "soak-reconnect: needs root (network namespace, tap devices, nftables)" >&2
  exit 1
fi
for tool in vde_switch wirefilter nft ip python3; do
  if ! command -v "$tool" > /dev/null; then
    echo "soak-reconnect: $tool is missing (apt-get install vde2 nftables iproute2 python3)" >&2
    exit 1
  fi
done
bin="$build/bin"
for tool in blastgrid blastgrid-server; do
  if [ ! -x "$bin/$tool" ]; then
    echo "soak-reconnect: $bin/$tool is missing; build first" >&2
    exit 1
  fi
done

ns="bgsoak$$"
host_tap="bgsh$$"
server_tap="bgss$$"
host_ip=10.77.0.1
server_ip=10.77.0.2
http_port=8080
game_port=2800
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2> /dev/null || true
  done
  for file in "$work"/*.pid; do
    [ -f "$file" ] && kill "$(cat "$file")" 2> /dev/null || true
  done
  ip netns del "$ns" 2> /dev/null || true
  ip link del "$host_tap" 2> /dev/null || true
  if [ "$keep" -eq 0 ]; then
    rm -rf "$work"
  else
    echo "soak-reconnect: logs and dumps kept in $work"
  fi
}
trap cleanup EXIT

# The wire: host tap - switch - wirefilter - switch - tap in the server's namespace.
ip netns add "$ns"
ip netns exec "$ns" ip link set lo up
vde_switch -d -s "$work/host.switch" -p "$work/switch-host.pid" -t "$host_tap"
ip netns exec "$ns" vde_switch -d -s "$work/server.switch" -p "$work/switch-server.pid" \
  -t "$server_tap"
sleep 0.5
ip addr add "$host_ip/24" dev "$host_tap"
ip link set "$host_tap" up
ip netns exec "$ns" ip addr add "$server_ip/24" dev "$server_tap"
ip netns exec "$ns" ip link set "$server_tap" up
wirefilter -v "$work/host.switch:$work/server.switch" -d 100+50 -l 2 --daemon \
  --pidfile "$work/wirefilter.pid"

ip netns exec "$ns" nft -f - << EOF
table inet bgsoak {
  chain input { type filter hook input priority 0; policy accept; }
  chain output { type filter hook output priority 0; policy accept; }
}
EOF
cut_on() {
  if [ "$cut_mode" = reset ]; then
    ip netns exec "$ns" nft add rule inet bgsoak input tcp dport "{ $http_port, $game_port }" \
      reject with tcp reset
  else
    ip netns exec "$ns" nft add rule inet bgsoak input tcp dport "{ $http_port, $game_port }" drop
    ip netns exec "$ns" nft add rule inet bgsoak output tcp sport "{ $http_port, $game_port }" drop
  fi
}
cut_off() {
  ip netns exec "$ns" nft flush chain inet bgsoak input
  ip netns exec "$ns" nft flush chain inet bgsoak output
}

ip netns exec "$ns" "$bin/blastgrid-server" --bind "$server_ip" --http-port "$http_port" \
  --game-port "$game_port" --db "$work/soak.db" --bots "$bots" --assets "$root/assets" \
  > "$work/server.log" 2>&1 &
server_pid=$!
pids+=("$server_pid")
for _ in $(seq 100); do
  grep -q "http $server_ip:$http_port" "$work/server.log" && break
  sleep 0.1
done
if ! grep -q "http $server_ip:$http_port" "$work/server.log"; then
  echo "soak-reconnect: the server did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi

# Each client names itself, plays with the autopilot and writes a dump every 30 s.
rounds=$((minutes * 2))
client_pids=()
for n in $(seq 1 "$clients"); do
  i=$(printf '%02d' "$n")
  script="$work/client-$i.script"
  {
    echo "wait-form Assets/ProjectRes/UI/UISetNamePanel.morv 120"
    echo "type UISetNamePanel/NameField Sk$i"
    echo "press UISetNamePanel/ConfirmBtn"
    echo "wait-form Assets/ProjectRes/UI/UIGame.morv 120"
    echo "dump-state \"$work/client-$i-00.json\""
    for r in $(seq 1 "$rounds"); do
      round=$(printf '%02d' "$r")
      echo "seconds 30"
      echo "dump-state \"$work/client-$i-$round.json\""
    done
    # Still running when the memory is measured at the end; the clients that joined last
    # start their rounds up to a few minutes later than the first ones.
    echo "seconds 240"
  } > "$script"
  XDG_DATA_HOME="$work/data-$i" "$bin/blastgrid" --headless --server "$server_ip" \
    --http-port "$http_port" --game-port "$game_port" --device-id "soak-$i" \
    --settings "$work/settings-$i.json" --assets "$root/assets" --autopilot --seed "$n" \
    --language English --script "$script" > "$work/client-$i.log" 2>&1 &
  client_pids+=($!)
  pids+=($!)
done

rss() {
  local total=0 pid value
  for pid in "$@"; do
    value=$(ps -o rss= -p "$pid" 2> /dev/null || echo 0)
    total=$((total + ${value:-0}))
  done
  echo "$total"
}

# Start: once every client has reached the game (or 3 minutes have gone by).
for _ in $(seq 360); do
  ready=$(find "$work" -maxdepth 1 -name 'client-*-00.json' | wc -l)
  [ "$ready" -ge "$clients" ] && break
  sleep 0.5
done
echo "soak-reconnect: $ready of $clients clients in the game; cutting every ${cut_every} s for ${cut_for} s ($cut_mode)"
echo "server_start_kb $(rss "$server_pid")" > "$work/rss.txt"
echo "clients_start_kb $(rss "${client_pids[@]}")" >> "$work/rss.txt"
echo "client_max_start_kb $(for p in "${client_pids[@]}"; do rss "$p"; done | sort -n | tail -1)" >> "$work/rss.txt"

: > "$work/cuts.txt"
end=$(($(date +%s) + minutes * 60))
while [ "$(date +%s)" -lt $((end - cut_every)) ]; do
  sleep $((cut_every - cut_for))
  date +%s.%N >> "$work/cuts.txt"
  cut_on
  sleep "$cut_for"
  cut_off
done
while [ "$(date +%s)" -lt "$end" ]; do
  sleep 1
done
echo "server_end_kb $(rss "$server_pid")" >> "$work/rss.txt"
echo "clients_end_kb $(rss "${client_pids[@]}")" >> "$work/rss.txt"
echo "client_max_end_kb $(for p in "${client_pids[@]}"; do rss "$p"; done | sort -n | tail -1)" >> "$work/rss.txt"
failed=0
for n in $(seq 1 "$clients"); do
  [ -f "$work/client-$(printf '%02d' "$n")-$(printf '%02d' "$rounds").json" ] || failed=$((failed + 1))
done
for pid in "${client_pids[@]}"; do
  kill "$pid" 2> /dev/null || true
done

python3 - "$work" "$clients" "$failed" << 'EOF'
import datetime, glob, json, os, re, sys

work, clients, failed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
cuts = [float(line) for line in open(os.path.join(work, "cuts.txt")) if line.strip()]
stamp = re.compile(r"^\[(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d+)\]")

def when(line):
    m = stamp.match(line)
    return datetime.datetime.strptime(m.group(1), "%Y-%m-%d %H:%M:%S.%f").timestamp() if m else None

resumes = rejoins = boxes = losses = regressions = lost_pawns = 0
longest = 0.0
for i in range(1, clients + 1):
    tag = f"{i:02d}"
    for line in open(os.path.join(work, f"client-{tag}.log"), errors="replace"):
        t = when(line)
        if "connection lost" in line:
            losses += 1
        if "giving up" in line:
            boxes += 1
        if "reconnect: back in the game" in line and t is not None:
            if "taken back" in line:
                resumes += 1
            else:
                rejoins += 1
            before = [c for c in cuts if c <= t]
            if before:
                longest = max(longest, t - before[-1])
    scores = []
    for dump in sorted(glob.glob(os.path.join(work, f"client-{tag}-*.json"))):
        try:
            state = json.load(open(dump))
        except ValueError:
            continue
        if state.get("msgbox"):
            boxes += 1
        players = [e for e in state.get("entities", []) if e.get("logic") == "PlayerEntity"]
        if len(players) != 1:
            lost_pawns += 1
        for row in (state.get("hud") or {}).get("rank", []):
            if row.get("name") == f"Sk{tag}" and str(row.get("score", "")).isdigit():
                scores.append(int(row["score"]))
    regressions += sum(1 for a, b in zip(scores, scores[1:]) if b < a)
rss = dict(line.split() for line in open(os.path.join(work, "rss.txt")))
report = f"""cuts: {len(cuts)}
connections lost (client side): {losses}
reconnects (pawn taken back): {resumes}
rejoins with a fresh pawn: {rejoins}
longest cut to playing again: {longest:.2f} s
boxes shown: {boxes}
pawns lost (dumps without exactly one own pawn, plus fresh pawns): {lost_pawns + rejoins}
score regressions on the rank board: {regressions}
clients that did not finish their script: {failed}
server RSS: {int(rss['server_start_kb']) // 1024} MiB at start, {int(rss['server_end_kb']) // 1024} MiB at end
clients RSS (all {clients}): {int(rss['clients_start_kb']) // 1024} MiB at start, {int(rss['clients_end_kb']) // 1024} MiB at end
largest client RSS: {int(rss['client_max_start_kb']) // 1024} MiB at start, {int(rss['client_max_end_kb']) // 1024} MiB at end
"""
print(report, end="")
open(os.path.join(work, "report.txt"), "w").write(report)
EOF
