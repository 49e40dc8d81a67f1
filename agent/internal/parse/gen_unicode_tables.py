#!/usr/bin/env python3
"""Writes unicode_tables.cpp: simple lower-case mapping and the letter/digit ranges.

Run from this directory: python3 gen_unicode_tables.py > unicode_tables.cpp
"""
import unicodedata

from unicode_gen import MAX, runs, write


def simple_lower(c):
    low = chr(c).lower()
    if len(low) == 1:
        return ord(low)
    # U+0130 is the only code point whose full mapping differs; its simple mapping is U+0069.
    return ord(low[0])


def case_ranges():
    """Runs of (lo, hi, stride, delta): lower(c) = c + delta for c = lo, lo+stride, ... hi."""
    pairs = [(c, simple_lower(c) - c) for c in range(MAX) if simple_lower(c) != c]
    out = []
    i = 0
    while i < len(pairs):
        lo, delta = pairs[i]
        best = (lo, 1, 1)  # hi, stride, count
        for stride in (1, 2):
            j, hi = i + 1, lo
            while j < len(pairs) and pairs[j][0] == hi + stride and pairs[j][1] == delta:
                hi = pairs[j][0]
                j += 1
            if j - i > best[2]:
                best = (hi, stride, j - i)
        out.append((lo, best[0], best[1], delta))
        i += best[2]
    return out


def word_ranges():
    def word(c):
        cat = unicodedata.category(chr(c))
        return cat.startswith("L") or cat == "Nd"
    return runs(c for c in range(MAX) if word(c))


def main():
    write("gen_unicode_tables.py", "unicode_tables.hpp", [
        ("CaseRun", "CaseRuns", "CaseRunCount", ["{0x%04X, 0x%04X, %d, %d}" % r for r in case_ranges()]),
        ("Range", "WordRanges", "WordRangeCount", ["{0x%04X, 0x%04X}" % tuple(r) for r in word_ranges()]),
    ])


if __name__ == "__main__":
    main()
