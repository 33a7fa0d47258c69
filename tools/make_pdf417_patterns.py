#!/usr/bin/env python3
"""Writes src/decoders/symbology/pdf417/patterns.inc to standard output.

The bar patterns of ISO/IEC 15438 are learnt from symbols that the zint command prints: with --verbose it names the
codewords, and with --dump it gives their modules.
"""
import itertools
import random
import re
import subprocess

CODEWORDS, CLUSTERS, COLUMNS = 929, 3, 20
ZINT_PDF417 = 55
MODULES = 17  # of a codeword, and of the start pattern and the row indicator before the first
PER_LINE = 12


def encode(data):
    """The codewords of a symbol and its rows of modules."""
    command = ["zint", "-b", str(ZINT_PDF417), f"--cols={COLUMNS}", "--secure=8", "--verbose", "--dump", "-d", data]
    text = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    codewords = re.search(r"Complete CW string.*\n(.*)", text).group(1).split()
    dump = text.split(" rows\n")[-1].splitlines()
    return map(int, codewords), ["".join(f"{int(c, 16):04b}" for c in row.replace(" ", "")) for row in dump]


def main():
    random.seed(1)
    widths = {}
    while len(widths) < CLUSTERS * CODEWORDS:
        codewords, rows = encode("".join(random.choices("0123456789", k=900)))
        for index, codeword in enumerate(codewords):
            row, column = divmod(index, COLUMNS)
            modules = rows[row][MODULES * (column + 2):][:MODULES]
            widths[row % CLUSTERS, codeword] = "".join(str(len(list(run))) for _, run in itertools.groupby(modules))

    print("// Made by tools/make_pdf417_patterns.py.")
    for cluster in range(CLUSTERS):
        print(f"// Cluster {3 * cluster}")
        for first in range(0, CODEWORDS, PER_LINE):
            print(" ".join(widths[cluster, c] + "," for c in range(first, min(first + PER_LINE, CODEWORDS))))


main()
