#!/usr/bin/env python3
"""Whole-run benchmark: the offline health check of the real program under Wine against an empty
Windows program started the same way, and the program's size split by library.

  bench/whole_run.py [--runs N] [--exe PROGRAM.exe] [--map PROGRAM.exe.map]

Run by hand after `cmake --build build/win32`. Each run starts from a prepared prefix with its
wineserver already up; the first run of each program only warms the caches and is not counted.
Wall time is measured around `wine PROGRAM`; peak memory is the largest resident size of the
Wine processes the run started (GNU time's maximum resident set size). The sections' own
durations come from the program's -debug progress lines, the whole collection's from the
document's duration_ms. The size split sums, per archive,
the loaded sections the linker map places in the program (the release program must stay within
1,500,000 bytes, which tests/release checks).
"""
import argparse
import collections
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import winerun  # noqa: E402

SECTION_LINE = re.compile(r"^  (.+?) \.\.\. .*\((\d+) ms\)\s*$")
# Sections of the map that take room in the file or in memory; debug sections are stripped.
LOADED = re.compile(r"^ ?\.(text|data|rdata|eh_frame|ctors|dtors|CRT|tls|idata|rsrc|reloc)\b")


def measure(exe, args, prefix):
    """One run: (wall seconds, peak resident KiB, exit code, standard error text)."""
    with tempfile.NamedTemporaryFile(prefix="whole-run-", suffix=".rss", delete=False) as f:
        rss_file = f.name
    env = winerun.wine_env(prefix, "win64")
    # Output goes to a file, not a pipe: the prefix's service processes that the persistent
    # wineserver keeps would hold a pipe open after the run.
    with tempfile.TemporaryFile() as out:
        start = time.perf_counter()
        r = subprocess.run(["/usr/bin/time", "-o", rss_file, "-f", "%M", "wine", exe] + args, env=env,
                           stdin=subprocess.DEVNULL, stdout=out, stderr=out, timeout=600)
        wall = time.perf_counter() - start
        out.seek(0)
        text = out.read().decode("utf-8", "replace")
    with open(rss_file) as f:
        rss = int(f.read().split()[-1])
    os.unlink(rss_file)
    return wall, rss, r.returncode, text


def build_empty(folder):
    out = os.path.join(folder, "empty-program.exe")
    subprocess.run(["i686-w64-mingw32-gcc-posix", "-Os", "-s", "-static", os.path.join(HERE, "empty_program.c"),
                    "-o", out], check=True)
    return out


def size_split(map_path):
    """Bytes per archive (or object file) of the loaded sections the map places in the program."""
    totals = collections.Counter()
    in_map = False
    pending = None
    with open(map_path, errors="replace") as f:
        for line in f:
            if not in_map:
                in_map = line.startswith("Linker script and memory map")
                continue
            # An input section: " .text   0xADDR   0xSIZE  file" or its name alone, the rest below.
            m = re.match(r"^ (\S+)(?:\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(.+))?$", line.rstrip("\n"))
            if m and m.group(2) is None:
                pending = m.group(1)
                continue
            if m:
                name, size, source = m.group(1), int(m.group(3), 16), m.group(4)
            else:
                m = re.match(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$", line.rstrip("\n"))
                if not (m and pending):
                    pending = None
                    continue
                name, size, source = pending, int(m.group(2), 16), m.group(3)
            pending = None
            if size == 0 or not LOADED.match(" " + name):
                continue
            a = re.match(r"^(.*?)\(", source)
            owner = os.path.basename(a.group(1)) if a else "program objects"
            totals[owner] += size
    return totals


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--exe", default=os.path.join(winerun.BUILD_DIR, "vadrelo-agent.exe"))
    ap.add_argument("--map", default=None)
    args = ap.parse_args()
    map_path = args.map or os.path.join(winerun.BUILD_DIR, "agent", "cmd", "vadrelo-agent", "vadrelo-agent.exe.map")

    prefix = winerun.new_prefix("bench-whole-run")
    env = winerun.wine_env(prefix, "win64")
    subprocess.run(["wineserver", "-p"], env=env, check=True, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["wine", "wineboot", "-u"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=300)
    try:
        empty = build_empty(os.path.join(prefix, "drive_c"))
        agent_args = ["-offline", "-debug", "-out", "C:\\whole-run.json"]
        document = os.path.join(prefix, "drive_c", "whole-run.json")
        collection = []
        runs = {"agent": [], "empty": []}
        sections = collections.defaultdict(list)
        for i in range(args.runs + 1):
            for name, exe, a in (("empty", empty, []), ("agent", args.exe, agent_args)):
                wall, rss, code, text = measure(exe, a, prefix)
                if code != 0:
                    sys.exit("whole_run: %s ended with %d:\n%s" % (name, code, text))
                if i == 0:
                    continue
                runs[name].append((wall, rss))
                if name == "agent":
                    with open(document, encoding="utf-8") as f:
                        collection.append(json.load(f)["duration_ms"])
                    for line in text.splitlines():
                        m = SECTION_LINE.match(line)
                        if m:
                            sections[m.group(1)].append(int(m.group(2)))
    finally:
        winerun.end_prefix(prefix)

    def med(name, k):
        return statistics.median(r[k] for r in runs[name])

    def spread(name, k, scale):
        values = [r[k] / scale for r in runs[name]]
        return "%.2f .. %.2f" % (min(values), max(values))

    print("whole run, %d runs each after one warm-up, medians [fastest .. slowest]:" % args.runs)
    print("  %-28s %10s %14s   %-16s %-16s" % ("", "wall (s)", "peak RSS (MiB)", "wall spread", "RSS spread"))
    for name, label in (("agent", "offline health check"), ("empty", "empty Wine program")):
        print("  %-28s %10.2f %14.1f   %-16s %-16s" % (label, med(name, 0), med(name, 1) / 1024, spread(name, 0, 1),
                                                    spread(name, 1, 1024)))
    print("  %-28s %10.2f %14.2f" % ("ratio", med("agent", 0) / med("empty", 0), med("agent", 1) / med("empty", 1)))
    print("  %-28s %10.2f" % ("agent minus empty", med("agent", 0) - med("empty", 0)))
    print("  %-28s %10.2f   (the document's duration_ms)" % ("collection", statistics.median(collection) / 1000))
    print("sections (ms, median of the runs, from the -debug progress lines):")
    for name, values in sections.items():
        print("  %-36s %6d   (min %d, max %d)" % (name, statistics.median(values), min(values), max(values)))

    # The path as seen from the repository, as scripts/release prints it.
    shown = os.path.relpath(os.path.abspath(args.exe), os.path.join(HERE, ".."))
    print("program size: %d bytes, the limit is 1500000 (%s)" % (os.path.getsize(args.exe), shown))
    if os.path.exists(map_path):
        totals = size_split(map_path)
        whole = sum(totals.values())
        print("loaded sections by library (linker map, %d bytes before the file's alignment):" % whole)
        for owner, size in totals.most_common():
            print("  %-36s %9d  %5.1f%%" % (owner, size, 100.0 * size / whole))
    else:
        print("no linker map at %s: no size split" % map_path)


if __name__ == "__main__":
    main()
