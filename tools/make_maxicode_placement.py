#!/usr/bin/env python3
"""Writes src/decoders/symbology/maxicode/placement.inc to standard output.

The placement of ISO/IEC 16023 is learnt from symbols that the zint command prints: over enough random messages, every
codeword bit has a history of its own, which exactly one module shares.
"""
import random
import subprocess

SYMBOLS, STANDARD_MODE = 64, 4
ZINT_MAXICODE = 57
ROWS, COLUMNS, CODEWORDS = 33, 30, 144
PRIMARY_DATA, PRIMARY_CHECKS, SECONDARY_CHECKS = 10, 10, 40  # in mode 4, which has room for 93 characters
TEXT_LENGTH = 93
WORD_BITS, FIELD_POLYNOMIAL = 6, 0x43  # GF(64) with x^6 + x + 1
MODE_WORD = [(5, -5), (7, -5), (4, -6), (5, -7), (11, 1), (11, -1)]  # the same in every symbol, so it cannot be learnt
SET_A = {**{chr(64 + v): v for v in range(1, 27)}, **{chr(v): v for v in range(34, 59)}}


def multiply(a, b):
    product = 0
    for bit in range(WORD_BITS):
        product ^= a * (b >> bit & 1)
        a = a << 1 ^ FIELD_POLYNOMIAL * (a >> WORD_BITS - 1)
    return product


def check_words(data, count):
    generator, root = [1], 1
    for _ in range(count):
        root = multiply(root, 2)
        generator = [a ^ multiply(b, root) for a, b in zip(generator + [0], [0] + generator)]
    rest = [0] * count
    for word in data:
        rest = [r ^ multiply(g, word ^ rest[0]) for r, g in zip(rest[1:] + [0], generator[1:])]
    return rest


def codewords(text):
    data = [STANDARD_MODE] + [SET_A[c] for c in text]
    primary, secondary = data[:PRIMARY_DATA], data[PRIMARY_DATA:]
    halves = [check_words(secondary[first::2], SECONDARY_CHECKS // 2) for first in (0, 1)]
    interleaved = zip(*halves)
    return primary + check_words(primary, PRIMARY_CHECKS) + secondary + [word for pair in interleaved for word in pair]


def modules(text):
    command = ["zint", "-b", str(ZINT_MAXICODE), f"--mode={STANDARD_MODE}", "--dump", f"--data={text}"]
    rows = subprocess.run(command, check=True, capture_output=True, text=True).stdout.splitlines()
    bits = ["".join(f"{int(c, 16):04b}" for c in row.replace(" ", "")) for row in rows]
    # Odd rows are set off by half a module; both axes count from the middle.
    return {(2 * c - COLUMNS + 2 + r % 2, r - ROWS // 2): int(bits[r][c]) for r in range(ROWS) for c in range(COLUMNS)}


def main():
    random.seed(1)
    texts = ["".join(random.choices(list(SET_A), k=TEXT_LENGTH)) for _ in range(SYMBOLS)]
    words, symbols = [codewords(t) for t in texts], [modules(t) for t in texts]
    by_history = {tuple(symbol[place] for symbol in symbols): place for place in symbols[0]}

    print("// Made by tools/make_maxicode_placement.py.")
    for index in range(CODEWORDS):
        bits = range(WORD_BITS)
        places = MODE_WORD if index == 0 else [by_history[tuple(w[index] >> bit & 1 for w in words)] for bit in bits]
        print("{{" + ", ".join(f"{{{x}, {y}}}" for x, y in places) + "}},")


main()
