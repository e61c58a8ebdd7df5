#!/usr/bin/env python3
"""Writes the ClientMsgDef text resource: one "id:name" line for every ECmd entry.

Run by hand after the schema changes; the output is committed.
Usage: tools/gen_client_msg_def.py [CMD_PROTO] [OUTPUT]
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
CMD_PROTO = ROOT / "game/network/proto/cmd.proto"
OUTPUT = ROOT / "assets/Resources/ClientMsgDef.txt"
ENTRY = re.compile(r"^\s*Cmd_(\w+)\s*=\s*(\d+)\s*;")


def entries(proto_text):
    for line in proto_text.splitlines():
        match = ENTRY.match(line)
        if match and match.group(1) != "None":
            yield int(match.group(2)), match.group(1)


def main():
    source = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else CMD_PROTO
    target = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else OUTPUT
    lines = [f"{cmd_id}:{name}" for cmd_id, name in sorted(entries(source.read_text()))]
    if not lines:
        sys.exit(f"gen_client_msg_def: no Cmd_ entries in {source}")
    target.parent.mkdir(parents=True, exist_ok=True)
    target.write_text("\n".join(lines) + "\n")
    print(f"gen_client_msg_def: wrote {len(lines)} entries to {target}")


if __name__ == "__main__":
    main()
