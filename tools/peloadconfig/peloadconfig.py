#!/usr/bin/env python3
"""Points a 32-bit Windows program's load-configuration directory at its _load_config_used.

  peloadconfig.py PROGRAM.exe LINKER.map

GNU ld of this toolchain does not fill that directory itself. The record's address comes from
the linker map; its first word (its size) must be the 64 bytes Windows XP expects, and the
directory gets that size. Fails without changing the file when anything does not match.
"""
import re
import struct
import sys

SYMBOL = "_load_config_used"
LOAD_CONFIG = 10
SIZE = 64


def symbol_address(map_path):
    with open(map_path) as f:
        for line in f:
            m = re.match(r"\s+0x([0-9a-fA-F]+)\s+" + SYMBOL + r"\s*$", line)
            if m:
                return int(m.group(1), 16)
    raise SystemExit("peloadconfig: %s not found in %s" % (SYMBOL, map_path))


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__.strip().splitlines()[2].strip())
    exe, map_path = sys.argv[1], sys.argv[2]
    with open(exe, "rb") as f:
        data = bytearray(f.read())
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise SystemExit("peloadconfig: %s is no PE file" % exe)
    sections, opt_size = struct.unpack_from("<2xH12xH", data, pe + 4)
    opt = pe + 24
    if struct.unpack_from("<H", data, opt)[0] != 0x10B:
        raise SystemExit("peloadconfig: %s is no 32-bit program" % exe)
    image_base = struct.unpack_from("<I", data, opt + 28)[0]
    if struct.unpack_from("<I", data, opt + 92)[0] <= LOAD_CONFIG:
        raise SystemExit("peloadconfig: %s has no load-configuration directory slot" % exe)
    rva = symbol_address(map_path) - image_base
    offset = None
    for i in range(sections):
        vsize, vaddr, raw_size, raw_ptr = struct.unpack_from("<4I", data, opt + opt_size + 40 * i + 8)
        if vaddr <= rva and rva + SIZE <= vaddr + min(vsize, raw_size):
            offset = raw_ptr + rva - vaddr
    if offset is None:
        raise SystemExit("peloadconfig: %s at %#x lies in no section of %s" % (SYMBOL, rva, exe))
    if struct.unpack_from("<I", data, offset)[0] != SIZE:
        raise SystemExit("peloadconfig: the record at %#x does not start with its size %d" % (rva, SIZE))
    struct.pack_into("<II", data, opt + 96 + 8 * LOAD_CONFIG, rva, SIZE)
    with open(exe, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
