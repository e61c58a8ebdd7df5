#!/usr/bin/env bash
# Writes the seed corpora of the fuzz targets from frames made by blastgrid-wire. Run by hand
# after a schema change; the output is committed.
#   bash fuzz/make_seeds.sh [path/to/blastgrid-wire]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
wire=${1:-$root/build/default/bin/blastgrid-wire}

le16() { printf '%02x%02x' $(($1 & 255)) $(($1 >> 8)); }
le32() { printf '%02x%02x%02x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }
# Property stream entries (hex): a string is a 2-byte length and its bytes.
str() { le16 ${#1}; printf '%s' "$1" | xxd -p | tr -d '\n'; }
prop_u32() { str "$1"; str uint32; le32 "$2"; }
prop_f32() { str "$1"; str float32; printf '%s' "$2"; }  # $2: the float's 4 bytes as hex
prop_str() { str "$1"; str string; str "$2"; }
b64() { xxd -r -p | base64 -w0; }
body() { "$wire" encode "$@" | cut -c13-; }  # the frame without its 6-byte header

# One EntityAOIS record: flag byte 1 (entered), then the EnterAOI encoding.
enter() {
  local id=$1 type=$2 num=$3 props=$4 x=$5 z=$6
  printf '01%s' "$(body EnterAOI "{\"EntityID\":\"$id\",\"EntityType\":\"$type\",\"PropNum\":$num,
    \"Properties\":\"$(printf '%s' "$props" | b64)\",\"Pos\":{\"x\":$x,\"y\":0,\"z\":$z}}")"
}

records=()
for i in $(seq 1 12); do
  records+=("$(enter $((1000 + i)) BlockEntity 2 "$(prop_u32 BlockType $((i % 2)))$(prop_u32 State 0)" $i 3)")
done
for i in 1 2 3; do
  records+=("$(enter $((2000 + i)) Player 5 "$(prop_str Name "bomber$i")$(prop_u32 State 0)$(prop_f32 Speed 0000803f)$(prop_u32 Power 2)$(prop_u32 RoleID $i)" $((i * 2)) 5)")
done
for i in 1 2 3; do
  records+=("$(enter $((3000 + i)) BombEntity 2 "$(prop_u32 Power 3)$(prop_u32 BoomType 0)" $i 7)")
done
records+=("$(enter 4001 PropEntity 1 "$(prop_u32 PropType 2)" 4 4)")
records+=("00$(body EnterAOI '{"EntityID":"4002"}')")  # a leave record
data=""
for i in "${!records[@]}"; do
  data+="${data:+,}\"$i\":\"$(printf '%s' "${records[$i]}" | b64)\""
done

heartbeat=$("$wire" encode HeartBeat)
move=$("$wire" encode MoveUpdate '{"entityID":"2001","pos":{"x":3.5,"y":0,"z":-1.25},
  "rota":{"y":90},"stoped":false,"timestamp":12.75,"velocity":{"x":1,"z":0.5}}')
aois=$("$wire" encode EntityAOIS "{\"Num\":${#records[@]},\"data\":{$data}}")
props=$("$wire" encode PropsSyncClient "{\"EntityID\":\"2001\",\"Num\":2,
  \"Data\":\"$(printf '%s' "$(prop_u32 State 1)$(prop_f32 Speed 0000c03f)" | b64)\"}")
rpc=$("$wire" encode RPCMsg '{"ServerType":1,"SrcEntityID":"5","MethodName":"OnHit","Data":"AQI="}')
ranks=$("$wire" encode RankBoardResp '{"Items":[{"Index":1,"PlayerName":"bomber1","Score":9},
  {"Index":2,"PlayerName":"bomber2","Score":4}]}')
unknown=0400000f0f27abcd
flagged=${heartbeat:0:6}7f${heartbeat:8}

write() {  # write TARGET NAME HEX
  mkdir -p "$root/fuzz/corpus/$1"
  printf '%s' "$3" | xxd -r -p >"$root/fuzz/corpus/$1/$2"
}
for target in packet_decode_fuzzer wire_decode_fuzzer; do
  write $target heartbeat "$heartbeat"
  write $target move_update "$move"
  write $target entity_aois "$aois"
  write $target props_sync_client "$props"
  write $target rpc_msg "$rpc"
  write $target unknown_id_then_heartbeat "$unknown$heartbeat"
  write $target truncated_move_update "${move:0:$((${#move} - 8))}"
  write $target mixed_stream "$flagged$move$ranks$unknown$props$heartbeat"
done
# The inspector also reads hex text.
printf '%s\n%s\n' "$heartbeat" "$move" >"$root/fuzz/corpus/wire_decode_fuzzer/hex_text"
# wire_inspect_fuzzer: a first byte 0-3 picks a property record, then a 4-byte count and the
# blob; any other first byte is followed by one EntityAOIS record.
write wire_inspect_fuzzer props_pawn "00$(le32 3)$(prop_str Name bomber1)$(prop_u32 State 1)$(prop_f32 Speed 0000c03f)"
write wire_inspect_fuzzer props_block "01$(le32 2)$(prop_u32 BlockType 1)$(prop_u32 State 0)"
write wire_inspect_fuzzer props_cut "02$(le32 2)$(prop_u32 Power 3)$(str BoomType)"
write wire_inspect_fuzzer aoi_enter "04${records[12]}"
write wire_inspect_fuzzer aoi_leave "04${records[${#records[@]} - 1]}"
