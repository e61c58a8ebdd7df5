#!/usr/bin/env python3
"""Generates assets/ProjectRes/Config/MapCfg.bytes: the arena of map Id 1.

A 96 x 96 grid: an indestructible border, an indestructible pillar on every cell whose
column and row are both even, destructible blocks scattered over the rest with a fixed seed,
and 36 spawn points, each with an open cross of lanes around it. Two open corridors per axis
cross the whole arena so that no region is sealed off. Run by hand; the output is committed.
"""
import json
import pathlib
import random

WIDTH = 96
HEIGHT = 96
SEED = 20261223
BLOCK_SHARE = 0.45
LANE_REACH = 3
SPAWN_COORDS = [3, 19, 35, 51, 67, 83]
CORRIDORS = [31, 63]

INDESTRUCTIBLE = 0
DESTRUCTIBLE = 1


def is_wall(x, y):
    border = x in (0, WIDTH - 1) or y in (0, HEIGHT - 1)
    pillar = x % 2 == 0 and y % 2 == 0
    return border or pillar


def main():
    rng = random.Random(SEED)
    spawns = [(x, y) for y in SPAWN_COORDS for x in SPAWN_COORDS]
    open_cells = set()
    for sx, sy in spawns:
        for d in range(-LANE_REACH, LANE_REACH + 1):
            open_cells.add((sx + d, sy))
            open_cells.add((sx, sy + d))
    for c in CORRIDORS:
        for i in range(WIDTH):
            open_cells.add((i, c))
        for j in range(HEIGHT):
            open_cells.add((c, j))

    blocks = []
    for y in range(HEIGHT):
        for x in range(WIDTH):
            if is_wall(x, y):
                blocks.append({"X": x, "Y": y, "Type": INDESTRUCTIBLE})
            elif (x, y) not in open_cells and rng.random() < BLOCK_SHARE:
                blocks.append({"X": x, "Y": y, "Type": DESTRUCTIBLE})

    for sx, sy in spawns:
        assert not is_wall(sx, sy), (sx, sy)

    row = {
        "Id": 1,
        "Width": WIDTH,
        "Height": HEIGHT,
        "SpawnPoint": [{"X": x, "Y": y} for x, y in spawns],
        "BlockItem": blocks,
    }
    lines = ["[", "  {"]
    lines.append(f'    "Id": {row["Id"]},')
    lines.append(f'    "Width": {row["Width"]},')
    lines.append(f'    "Height": {row["Height"]},')
    lines.append('    "SpawnPoint": [')
    lines.append(",\n".join("      " + json.dumps(p) for p in row["SpawnPoint"]))
    lines.append("    ],")
    lines.append('    "BlockItem": [')
    lines.append(",\n".join("      " + json.dumps(b) for b in row["BlockItem"]))
    lines.append("    ]")
    lines.append("  }")
    lines.append("]")
    out = pathlib.Path(__file__).resolve().parent.parent / "assets/ProjectRes/Config/MapCfg.bytes"
    out.write_text("\n".join(lines) + "\n", encoding="utf-8")
    json.loads(out.read_text(encoding="utf-8"))
    print(f"{out}: {len(blocks)} blocks, {len(spawns)} spawn points")


if __name__ == "__main__":
    main()
