#!/usr/bin/env python3
"""Fails when a Windows program statically imports a function that Windows XP lacks, or
from a DLL that Windows may take from the program's own folder.

  importcheck.py [--objdump PATH] [--exports DIR] [--system-only FILE] PROGRAM.exe

Reads the import table with objdump -p and looks every imported name up in the NT 5.1
export list of its DLL. Imports from DLLs without a list (compiler runtime DLLs, newer
system DLLs) are offenders too: the program must be self-contained on XP. Every imported
DLL must also be one the loader takes only from the system directory (system_only.txt);
any other is loaded from there by full path at run time instead (agent/loader).
"""
import argparse
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def read_imports(objdump, program):
    out = subprocess.run([objdump, "-p", program], capture_output=True, text=True, check=True).stdout
    imports, dll = {}, None
    for line in out.splitlines():
        m = re.match(r"\s*DLL Name: (\S+)", line)
        if m:
            dll = m.group(1)
            imports.setdefault(dll, [])
            continue
        if dll is None:
            continue
        if not line.strip():
            dll = None
            continue
        m = re.match(r"\s*[0-9a-fA-F]+\s+(\d+)\s+(\S+)\s*$", line)
        if m:
            imports[dll].append(m.group(2))
            continue
        m = re.match(r"\s*[0-9a-fA-F]+\s+<none>\s+([0-9a-fA-F]+)", line)
        if m:
            imports[dll].append("#" + m.group(1))
    return imports


def load_exports(directory, dll):
    path = os.path.join(directory, dll.lower().rsplit(".", 1)[0] + ".txt")
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return {line.strip() for line in f if line.strip()}


def load_names(path):
    with open(path) as f:
        return {line.strip().lower() for line in f if line.strip() and not line.startswith("#")}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--objdump", default="i686-w64-mingw32-objdump")
    ap.add_argument("--exports", default=os.path.join(HERE, "..", "xp-exports"))
    ap.add_argument("--system-only", default=os.path.join(HERE, "system_only.txt"))
    ap.add_argument("program")
    args = ap.parse_args()

    imports = read_imports(args.objdump, args.program)
    if not imports:
        print("importcheck: no import table found in %s" % args.program)
        return 1
    system_only = load_names(args.system_only)
    offenders, planted = [], []
    for dll, names in sorted(imports.items()):
        if dll.lower().rsplit(".", 1)[0] not in system_only:
            planted.append(dll)
        exports = load_exports(args.exports, dll)
        for name in names:
            if exports is None:
                offenders.append("%s %s (no NT 5.1 system DLL of that name)" % (dll, name))
            elif name.startswith("#") or name not in exports:
                offenders.append("%s %s" % (dll, name))
    total = sum(len(n) for n in imports.values())
    if offenders:
        print("importcheck: %s imports %d functions that Windows XP does not export:" % (args.program, len(offenders)))
        for o in offenders:
            print("  " + o)
    if planted:
        print("importcheck: %s statically imports DLLs that Windows may load from the program's folder "
              "(delay-load them from the system directory):" % args.program)
        for dll in planted:
            print("  " + dll)
    if offenders or planted:
        return 1
    print("importcheck: %s: %d imports from %s, all on NT 5.1" % (args.program, total, ", ".join(sorted(imports))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
