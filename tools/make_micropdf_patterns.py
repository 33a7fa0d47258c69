#!/usr/bin/env python3
"""Writes src/decoders/symbology/pdf417/row_addresses.inc to standard output.

The row address patterns of ISO/IEC 24728 are learnt from symbols that the zint command prints.
"""
import itertools
import subprocess

PATTERNS = 52
ZINT_MICROPDF417 = 84
PATTERN_MODULES = 10
CENTRE_PATTERN = 27  # its first module in a symbol of three columns
PER_LINE = 13
# Columns, rows, the first row's left pattern and the rotation of sizes that between them show every pattern.
SIZES = [(1, 17, 35, 0), (3, 10, 14, 0), (3, 44, 0, 24)]


def symbol(columns, rows):
    for length in itertools.count(1):
        command = ["zint", "-b", str(ZINT_MICROPDF417), f"--cols={columns}", "--dump", "-d", "A" * length]
        dump = subprocess.run(command, check=True, capture_output=True, text=True).stdout.splitlines()
        if len(dump) == rows:
            return ["".join(f"{int(c, 16):04b}" for c in row.replace(" ", "")) for row in dump]


def widths(modules):
    return "".join(str(len(list(run))) for _, run in itertools.groupby(modules))


def main():
    side, centre = {}, {}
    for columns, rows, first, rotation in SIZES:
        for number, modules in enumerate(symbol(columns, rows), first):
            side[number] = widths(modules[:PATTERN_MODULES])
            if columns == 3:
                centre[(number + rotation) % PATTERNS] = widths(modules[CENTRE_PATTERN:][:PATTERN_MODULES])

    print("// Made by tools/make_micropdf_patterns.py.")
    for name, patterns in ("Left and right", side), ("Centre", centre):
        print(f"// {name}")
        for first in range(0, PATTERNS, PER_LINE):
            print(" ".join(patterns[n] + "," for n in range(first, first + PER_LINE)))


main()
