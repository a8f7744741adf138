#!/usr/bin/env python3
"""Lays out the single-player levels and writes assets/levels.json.

The game reads only the JSON; this tool is how the layouts were drawn and is rerun when the
rules below change. It is deterministic: the same rules give the same file.

Rules of the layouts:
- Each chapter has its own ground (dirt for chapter 1, grass for 2 to 4, concrete for 5 and 6,
  as the footsteps expect), a square yard that grows with the chapter, walls round it, and
  buildings along its flanks.
- A Campaign level places its enemies in front of the player in two groups (three in the
  largest yards), the first 16 to 28 units away and each further group 30 units deeper (out of the enemies' sight
  until the player advances), at least 4 units apart; the count and the kinds grow through the
  chapters.
- A Survival level has the player in the middle and three venues (north, east, west) of
  enemies 18 to 28 units away; venue 4 stays empty (the wave draw never chooses it). From
  chapter 4 the special kinds take a venue's nearest places.
- No building or cover piece stands on the line from the player's spawn to an enemy's, so
  every enemy can be seen and shot from the start.
"""

import json
import math
import random
import sys
from pathlib import Path

GROUND = {1: "dirt", 2: "grass", 3: "grass", 4: "grass", 5: "concrete", 6: "concrete"}
WALL_HEIGHT = 5.0
GROUP_DEPTH = 30   # how much further each group stands
COVER_SIZE = (2.0, 0.5)  # the cover template's footprint


def rnd(value):
    return round(value, 2)


def yard_size(chapter):
    return 64 + 6 * chapter


def buildings(rng, size):
    """Blocks [x, z, width, depth, height] along the east and west flanks."""
    half = size / 2
    out = []
    for side in (-1, 1):
        z = -half + 8
        while z < half - 10:
            width = rng.uniform(5, 8)
            depth = rng.uniform(6, 10)
            x = side * (half - 3 - width / 2 - rng.uniform(0, 2))
            out.append([rnd(x), rnd(z + depth / 2), rnd(width), rnd(depth), rnd(rng.uniform(4, 7))])
            z += depth + rng.uniform(5, 9)
    return out


def inside(point, block, margin):
    x, z = point
    bx, bz, w, d = block[:4]
    return abs(x - bx) <= w / 2 + margin and abs(z - bz) <= d / 2 + margin


def segment_hits(a, b, block, margin):
    steps = 40
    return any(inside((a[0] + (b[0] - a[0]) * i / steps, a[1] + (b[1] - a[1]) * i / steps), block, margin)
               for i in range(steps + 1))


def enemy_kinds(chapter, level, count, survival):
    """Kinds 1 to 4 for `count` enemies: riflemen first, the special kinds joining by chapter."""
    kinds = []
    specials = [2]
    if chapter >= 2 or level >= 4:
        specials.append(3)
    if chapter >= 3 or (survival and chapter >= 2):
        specials.append(4)
    for i in range(count):
        kinds.append(1 if i % 2 == 0 else specials[(i // 2) % len(specials)])
    return kinds


def place_enemies(rng, origin, heading, count, near, far, cone, solids, taken, size):
    half = size / 2 - 4
    points = []
    for _ in range(count):
        for _attempt in range(500):
            angle = math.radians(heading + rng.uniform(-cone / 2, cone / 2))
            dist = rng.uniform(near, far)
            p = (origin[0] + math.sin(angle) * dist, origin[1] + math.cos(angle) * dist)
            if abs(p[0]) > half or abs(p[1]) > half:
                continue
            if any(math.dist(p, q) < 4 for q in taken + points):
                continue
            if any(inside(p, s, 1.5) or segment_hits(origin, p, s, 0.8) for s in solids):
                continue
            points.append(p)
            break
        else:
            sys.exit(f"cannot place enemy {len(points) + 1} of {count}")
    return points


def place_cover(rng, origin, targets, count, size, solids):
    """Cover pieces [x, z, yaw] in the middle ground, off every line of fire from the spawn."""
    half = size / 2 - 6
    out = []
    for _ in range(count):
        for _attempt in range(500):
            p = (rng.uniform(-half, half), rng.uniform(-half, half))
            if math.dist(p, origin) < 6:
                continue
            block = [p[0], p[1], COVER_SIZE[0] + 1, COVER_SIZE[0] + 1]
            if any(segment_hits(origin, t, block, 0.5) for t in targets):
                continue
            if any(math.dist(p, t) < 3 for t in targets):
                continue
            if any(inside(p, s, 1.5) for s in solids) or any(math.dist(p, q[:2]) < 4 for q in out):
                continue
            out.append([rnd(p[0]), rnd(p[1]), rnd(rng.choice([0, 90, 45, -45]))])
            break
    return out


def points(ps):
    return [[rnd(x), rnd(z)] for x, z in ps]


def campaign_level(rng, chapter, level, size, solids, taken):
    count = 3 + chapter + (level + 1) // 2
    spawn = (0.0, -size / 2 + 8)
    # Groups of at most four, each further away: enemies beyond their sight range (45 units)
    # stand until the player comes closer, so the yard is taken group by group.
    groups = 3 if size >= 94 else 2
    per_group = (count + groups - 1) // groups
    enemies = []
    for group in range(groups):
        n = min(per_group, count - group * per_group)
        near = 16 + group * GROUP_DEPTH
        enemies += place_enemies(rng, spawn, 0, n, near, near + 12, 100 - 30 * group, solids, taken + enemies, size)
    by_kind = {str(k): [] for k in range(1, 5)}
    for p, k in zip(enemies, enemy_kinds(chapter, level, count, False)):
        by_kind[str(k)].append(p)
    entry = {
        "level": f"Level{chapter}.{level}",
        "player": [rnd(spawn[0]), rnd(spawn[1]), 0],
        "enemies": {k: points(v) for k, v in by_kind.items()},
    }
    return entry, enemies


def survival_level(rng, chapter, level, size, solids):
    spawn = (0.0, 0.0)
    wave = 2 + (chapter + 1) // 2
    venues = []
    taken = []
    for heading in (0, 90, -90):
        ps = place_enemies(rng, spawn, heading, wave, 18, 28, 50, solids, taken, size)
        taken += ps
        by_kind = {str(k): [] for k in range(1, 5)}
        if chapter >= 4:
            # From chapter 4 the special kinds stand nearest, where their throws and missiles
            # reach a player who only takes cover: a passive stand no longer lasts the countdown.
            ps = sorted(ps, key=lambda p: math.dist(p, spawn))
            kinds = sorted(enemy_kinds(chapter, level, wave, True), key=lambda k: k == 1)
        else:
            kinds = enemy_kinds(chapter, level, wave, True)
        for p, k in zip(ps, kinds):
            by_kind[str(k)].append(p)
        venues.append({k: points(v) for k, v in by_kind.items()})
    venues.append({str(k): [] for k in range(1, 5)})
    entry = {
        "level": f"Level{chapter}.{level}.1",
        "player": [rnd(spawn[0]), rnd(spawn[1]), 0],
        "countdown": 100,
        "venues": venues,
    }
    return entry, taken


def scene(name, chapter, size, blocks, cover, levels):
    return {"scene": name, "chapter": chapter, "ground": GROUND[chapter], "size": size,
            "blocks": blocks, "cover": cover, "levels": levels}


def match_scene(rng):
    """The match yard "PlayerRoom": buildings on the flanks, cover scattered over the middle
    where the members meet, and 21 spawn points on a ring, each facing the centre and clear of
    the buildings and the cover."""
    size = yard_size(1)
    blocks = buildings(rng, size)
    ring = size * 0.3
    spawns = []
    for i in range(21):
        angle = 2 * math.pi * i / 21
        spawns.append((ring * math.sin(angle), ring * math.cos(angle)))
    cover = []
    half = size / 2 - 6
    while len(cover) < 14:
        p = (rng.uniform(-half, half), rng.uniform(-half, half))
        if any(inside(p, b, 1.5) for b in blocks) or any(math.dist(p, q[:2]) < 5 for q in cover):
            continue
        if any(math.dist(p, sp) < 3 for sp in spawns):
            continue
        cover.append([rnd(p[0]), rnd(p[1]), rnd(rng.choice([0, 90, 45, -45]))])
    yaws = [math.degrees(math.atan2(-x, -z)) for x, z in spawns]
    entry = scene("PlayerRoom", 1, size, blocks, cover, [])
    entry["spawns"] = [[rnd(x), rnd(z), rnd(y)] for (x, z), y in zip(spawns, yaws)]
    return entry


def main():
    rng = random.Random(20261223)
    scenes = []
    for chapter in range(1, 7):
        size = yard_size(chapter)
        if chapter == 1:
            # One yard for all six Campaign levels and one for all six Survival levels.
            blocks = buildings(rng, size)
            levels, targets = [], []
            for level in range(1, 7):
                entry, enemies = campaign_level(rng, 1, level, size, blocks, [])
                levels.append(entry)
                targets += enemies
            origin = tuple(levels[0]["player"][:2])
            scenes.append(scene("Level1.1", 1, size, blocks, place_cover(rng, origin, targets, 6, size, blocks), levels))
            blocks = buildings(rng, size)
            levels, targets = [], []
            for level in range(1, 7):
                entry, enemies = survival_level(rng, 1, level, size, blocks)
                levels.append(entry)
                targets += enemies
            scenes.append(scene("Level1.1.1", 1, size, blocks, place_cover(rng, (0, 0), targets, 6, size, blocks), levels))
            continue
        for level in range(1, 7):
            blocks = buildings(rng, size)
            entry, enemies = campaign_level(rng, chapter, level, size, blocks, [])
            origin = tuple(entry["player"][:2])
            scenes.append(scene(entry["level"], chapter, size, blocks,
                                place_cover(rng, origin, enemies, 4 + chapter, size, blocks), [entry]))
            blocks = buildings(rng, size)
            entry, enemies = survival_level(rng, chapter, level, size, blocks)
            scenes.append(scene(entry["level"], chapter, size, blocks,
                                place_cover(rng, (0, 0), enemies, 4 + chapter, size, blocks), [entry]))
    # Drawn from a generator of its own, so the single-player yards stay as they are.
    scenes.append(match_scene(random.Random(20261224)))
    out = Path(__file__).resolve().parent.parent / "assets" / "levels.json"
    out.write_text(json.dumps({"scenes": scenes}, separators=(",", ":")) + "\n")
    print(f"{out}: {len(scenes)} scenes")


if __name__ == "__main__":
    main()
