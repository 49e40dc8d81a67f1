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
    """Indexes into decomp of the pairs that compose, sorted by the pair."""
    out = []
    for i, (c, a, b) in enumerate(decomp):
        if b and unicodedata.normalize("NFC", chr(a) + chr(b)) == chr(c):
            out.append((a, b, i))
    out.sort()
    assert len(decomp) < 0x10000
    return [i for _, _, i in out]


def combining_ranges():
    return runs((c for c in range(MAX) if unicodedata.combining(chr(c))), lambda c: unicodedata.combining(chr(c)))


def main():
    decomp = decompositions()
    comp = compositions(decomp)
    ccc = combining_ranges()
    # Code points that can join the one before them: a combining mark, or the second of a
    # pair. Texts without any need no work; none lies below U+0300, which the quick test
    # relies on.
    seconds = sorted({decomp[i][2] for i in comp} | set(range(0x1161, 0x1176)) | set(range(0x11A8, 0x11C3)))
    assert min(seconds) >= 0x300 and ccc[0][0] >= 0x300
    assert all(hi - lo < 0x10000 for lo, hi, _ in ccc)
    # Second elements of pairs that are not marks themselves, as ranges.
    joiners = runs(c for c in seconds if not unicodedata.combining(chr(c)))
    write("gen_compose_tables.py", "compose_tables.hpp", [
        ("Decomposition", "Decompositions", "DecompositionCount",
         ["{0x%016X}" % (c << 42 | a << 21 | b) for c, a, b in decomp]),
        ("std::uint16_t", "Compositions", "CompositionCount", ["%d" % i for i in comp]),
        ("ClassRange", "CombiningClasses", "CombiningClassCount",
         ["{0x%04X, %d, %d}" % (lo, hi - lo, v) for lo, hi, v in ccc]),
        ("Range", "Joiners", "JoinerCount", ["{0x%04X, 0x%04X}" % tuple(r) for r in joiners]),
    ])


if __name__ == "__main__":
    main()
