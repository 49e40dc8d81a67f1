#!/usr/bin/env python3
"""Writes compose_tables.cpp: canonical decompositions, combining classes and the pairs
that compose, which is all the composed normalisation form needs.

Run from this directory: python3 gen_compose_tables.py > compose_tables.cpp
"""
import unicodedata

from unicode_gen import MAX, runs, write

HANGUL = range(0xAC00, 0xD7A4)


def decompositions():
    out = []
    for c in range(MAX):
        if c in HANGUL:
            continue  # done by arithmetic
        d = unicodedata.decomposition(chr(c))
        if not d or d.startswith("<"):
            continue
        parts = [int(p, 16) for p in d.split()]
        assert len(parts) in (1, 2), hex(c)
        out.append((c, parts[0], parts[1] if len(parts) == 2 else 0))
    return out


def compositions(decomp):
    out = []
    for c, a, b in decomp:
        if b and unicodedata.normalize("NFC", chr(a) + chr(b)) == chr(c):
            out.append((a, b, c))
    out.sort()
    return out


def combining_ranges():
    return runs((c for c in range(MAX) if unicodedata.combining(chr(c))), lambda c: unicodedata.combining(chr(c)))


def main():
    decomp = decompositions()
    comp = compositions(decomp)
    ccc = combining_ranges()
    # Code points that can join the one before them: a combining mark, or the second of a
    # pair. Texts without any need no work; none lies below U+0300, which the quick test
    # relies on.
    seconds = sorted({b for _, b, _ in comp} | set(range(0x1161, 0x1176)) | set(range(0x11A8, 0x11C3)))
    assert min(seconds) >= 0x300 and ccc[0][0] >= 0x300
    # Second elements of pairs that are not marks themselves, as ranges.
    joiners = runs(c for c in seconds if not unicodedata.combining(chr(c)))
    write("gen_compose_tables.py", "compose_tables.hpp", [
        ("Decomposition", "kDecompositions", "kDecompositionCount", ["{0x%04X, 0x%04X, 0x%04X}" % d for d in decomp]),
        ("Composition", "kCompositions", "kCompositionCount", ["{0x%04X, 0x%04X, 0x%04X}" % p for p in comp]),
        ("ClassRange", "kCombiningClasses", "kCombiningClassCount", ["{0x%04X, 0x%04X, %d}" % tuple(r) for r in ccc]),
        ("Range", "kJoiners", "kJoinerCount", ["{0x%04X, 0x%04X}" % tuple(r) for r in joiners]),
    ])


if __name__ == "__main__":
    main()
