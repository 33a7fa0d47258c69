#!/usr/bin/env python3
"""Writes src/decoders/symbology/hanxin/versions.inc and blocks.inc.

Both are learnt from symbols that the zint command prints.

The alignment structure of each version from 4 on follows one rule with three parameters: tiles of `spacing` modules
counted from the right and from the top, `repeats` of them, then one of `remainder` - 1 modules. The parameters are
those for which no module that the rule calls a function module changes between symbols of other data, masks and levels.

The blocks of each version and level are found in a symbol whose data fills it: the codewords, read in the rule's order
with the mask undone and de-interleaved, split into consecutive Reed-Solomon blocks over GF(256) with
x^8 + x^6 + x^5 + x + 1, each the shortest prefix whose syndromes vanish, with the largest check count that lets them.

    tools/make_hanxin_tables.py OUT_FOLDER
"""
import random
import subprocess
import sys

VERSIONS, LEVELS, PERIOD = 84, 4, 13
SAMPLES = 24
FIELD_POLYNOMIAL = 0x163
LETTERS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefgh'


def size_of(version):
    return 21 + 2 * version


def symbol(version, mask, level, data):
    """The modules, row by row, 1 dark; None when zint picks another size."""
    out = subprocess.run(['zint', '-b', 'HANXIN', f'--vers={version}', f'--mask={mask}', f'--secure={level}', '-d', data,
                          '--dump'], capture_output=True, text=True).stdout.strip().split('\n')
    n = size_of(version)
    if len(out) != n:
        return None
    # Each hexadecimal group stands for four bits a digit; the last may be short.
    return [[int(b) for b in ''.join(f'{int(h, 16):0{4 * len(h)}b}' for h in row.split())[:n]] for row in out]


def function_modules(version, grid):
    n = size_of(version)
    marks = set()

    def mark(row, column):
        if 0 <= row < n and 0 <= column < n:
            marks.add((row, column))

    for row in range(9):
        for column in range(9):
            for r, c in ((row, column), (row, n - 1 - column), (n - 1 - row, column), (n - 1 - row, n - 1 - column)):
                mark(r, c)
    if grid is None:
        return marks
    spacing, remainder, repeats = grid

    def span(tile):
        return spacing if tile < repeats else remainder - 1

    rights, x = [], n - 1
    while x >= 0:
        rights.append(x)
        x -= span(len(rights) - 1)
    tops, y = [], 0
    while y < n:
        tops.append(y)
        y += span(len(tops) - 1)
    for row, top in enumerate(tops):
        for column, right in enumerate(rights):
            if (row + column) % 2 or (row == 0 and column == 0):
                continue
            height, width = span(row), span(column)
            for i in range(height + 1):
                mark(top + i, right)
                mark(top + i, right - 1)
            mark(top + height + 1, right - 1)
            for i in range(width + 1):
                mark(top, right - i)
                mark(top + 1, right - i)

    def assistant(row, column):
        for dr in (-1, 0, 1):
            for dc in (-1, 0, 1):
                mark(row + dr, column + dc)

    for row, top in enumerate(tops):
        if (row + repeats) % 2:
            assistant(top, 0)
        if row % 2:
            assistant(top, n - 1)
    for column, right in enumerate(rights):
        if (column + repeats) % 2:
            assistant(n - 1, right)
        if column % 2:
            assistant(0, right)
    return marks


def constant_modules(version, rng):
    grids = []
    while len(grids) < SAMPLES:
        data = ''.join(rng.choice(LETTERS) for _ in range(rng.randint(1, 3 + 6 * version)))
        grid = symbol(version, len(grids) % 4, 1 + len(grids) // 4 % LEVELS, data)
        if grid:
            grids.append(grid)
    n = size_of(version)
    return {(r, c) for r in range(n) for c in range(n) if all(g[r][c] == grids[0][r][c] for g in grids)}


def fit_grid(version, rng):
    n = size_of(version)
    constant = constant_modules(version, rng)
    best = None
    for spacing in range(8, 40):
        for repeats in range(1, 12):
            remainder = n - spacing * repeats
            if not 9 <= remainder <= 40:
                continue
            marks = function_modules(version, (spacing, remainder, repeats))
            outside_corners = [p for p in marks if 9 <= p[0] < n - 9 or 9 <= p[1] < n - 9]
            if any(p not in constant for p in outside_corners):
                continue
            spare = len(constant - marks)
            if best is None or spare < best[0]:
                best = (spare, (spacing, remainder, repeats))
    return best[1]


EXP, LOG = [0] * 512, [0] * 256
value = 1
for exponent in range(255):
    EXP[exponent], LOG[value] = value, exponent
    value <<= 1
    if value & 0x100:
        value ^= FIELD_POLYNOMIAL
for exponent in range(255, 512):
    EXP[exponent] = EXP[exponent - 255]


def multiply(a, b):
    return 0 if a == 0 or b == 0 else EXP[LOG[a] + LOG[b]]


def syndromes_vanish(block, checks):
    for root in range(1, checks + 1):
        s = 0
        for word in block:
            s = multiply(s, EXP[root]) ^ word
        if s:
            return False
    return True


def mask_flips(mask, i, j):
    return [False, (i + j) % 2 == 0, ((i + j) % 3 + j % 3) % 2 == 0, (i % j + j % i + i % 3 + j % 3) % 2 == 0][mask]


def codewords(version, grid, fit):
    n = size_of(version)
    marks = function_modules(version, fit)
    bits = [grid[r][c] for r in range(n) for c in range(n) if (r, c) not in marks]
    total = len(bits) // 8
    read = [int(''.join(map(str, bits[8 * i:8 * i + 8])), 2) for i in range(total)]
    order = [i for start in range(PERIOD) for i in range(start, total, PERIOD)]
    words = [0] * total
    for position, index in enumerate(order):
        words[index] = read[position]
    return words


def split_blocks(words):
    blocks, start = [], 0
    while start < len(words):
        for length in range(5, min(256, len(words) - start + 1)):
            block = words[start:start + length]
            if syndromes_vanish(block, 4):
                checks = 4
                while checks + 2 <= length and syndromes_vanish(block, checks + 2):
                    checks += 2
                blocks.append((length, checks))
                start += length
                break
        else:
            return None
    return blocks


def full_symbol(version, level, rng):
    text = ''.join(rng.choice(LETTERS) for _ in range(8000))
    low, high = 1, len(text)
    while low < high:
        middle = (low + high + 1) // 2
        if symbol(version, 0, level, text[:middle]):
            low = middle
        else:
            high = middle - 1
    return symbol(version, 0, level, text[:low])


def groups_of(blocks):
    groups = []
    for length, checks in blocks:
        if groups and groups[-1][1:] == [length, length - checks]:
            groups[-1][0] += 1
        else:
            groups.append([1, length, length - checks])
    return groups


def block_layout(version, level, fit):
    for seed in range(20):
        rng = random.Random(version * 100 + level * 10 + seed)
        blocks = split_blocks(codewords(version, full_symbol(version, level, rng), fit))
        if blocks and len(groups_of(blocks)) <= 3:
            return groups_of(blocks), sum(length for length, _ in blocks)
    raise RuntimeError(f'no block layout for version {version}, level {level}')


def main():
    out = sys.argv[1]
    versions, layouts = [], []
    for version in range(1, VERSIONS + 1):
        fit = fit_grid(version, random.Random(version)) if version >= 4 else None
        rows, totals = [], set()
        for level in range(1, LEVELS + 1):
            groups, total = block_layout(version, level, fit)
            totals.add(total)
            groups += [[0, 0, 0]] * (3 - len(groups))
            rows.append('{{' + ', '.join('{%d, %d, %d}' % tuple(g) for g in groups) + '}}')
        assert len(totals) == 1
        versions.append('    {{%d, %d, %d}, %d},' % (*(fit or (0, 0, 0)), totals.pop()))
        layouts.append('    {{' + ', '.join(rows) + '}},  // version %d' % version)
        print(version, file=sys.stderr)
    for name, lines in (('versions.inc', versions), ('blocks.inc', layouts)):
        with open(f'{out}/{name}', 'w') as f:
            f.write('// Made by tools/make_hanxin_tables.py.\n' + '\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
