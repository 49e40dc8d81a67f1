#!/usr/bin/env python3
"""Writes the fixture machines' SMBIOS tables as smbios.hex (raw buffer as Windows returns
it: method, major, minor, revision, 32-bit length, table), one structure per paragraph.
Run it after changing a table here: python3 make_smbios.py"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


class S:
    """One structure: a zero-filled formatted area and its string set."""

    def __init__(self, type_, length, handle):
        self.f = bytearray(length)
        self.f[0], self.f[1] = type_, length
        struct.pack_into("<H", self.f, 2, handle)
        self.strings = []

    def put(self, off, fmt, v):
        struct.pack_into(fmt, self.f, off, v)
        return self

    def b(self, off, v): return self.put(off, "<B", v)
    def w(self, off, v): return self.put(off, "<H", v)
    def d(self, off, v): return self.put(off, "<I", v)
    def q(self, off, v): return self.put(off, "<Q", v)

    def s(self, off, text):
        if text:
            self.strings.append(text.encode("ascii"))
            self.f[off] = len(self.strings)
        return self

    def bytes(self):
        out = bytes(self.f) + b"".join(s + b"\0" for s in self.strings)
        return out + (b"\0\0" if not self.strings else b"\0")


def bios(vendor, version, date):
    return S(0, 0x18, 0).s(4, vendor).s(5, version).w(6, 0xE800).s(8, date).b(9, 0xFF)


def system(length, manufacturer, product, version, serial, sku="", family=""):
    s = S(1, length, 1).s(4, manufacturer).s(5, product).s(6, version).s(7, serial)
    if length >= 0x19:
        s.b(0x18, 6)
    if length >= 0x1B:
        s.s(0x19, sku).s(0x1A, family)
    return s


def board(manufacturer, product, version):
    return S(2, 0x0F, 2).s(4, manufacturer).s(5, product).s(6, version).b(0x0D, 0x0A)


def chassis(manufacturer, code):
    return S(3, 0x15, 3).s(4, manufacturer).b(5, code).b(9, 3).b(10, 3).b(11, 3).b(12, 3)


def array(max_kb, slots, ext=0):
    return S(16, 0x17, 0x1000).b(4, 3).b(5, 3).b(6, 3).d(7, max_kb).w(0x0B, 0xFFFE).w(0x0D, slots).q(0x0F, ext)


def device(handle, length, locator, bank, size, type_, speed, manufacturer, part, ext_size=0):
    s = S(17, length, handle).w(4, 0x1000).w(6, 0xFFFE).w(8, 64).w(10, 64).w(12, size).b(14, 9)
    s.s(0x10, locator).s(0x11, bank).b(0x12, type_).w(0x13, 0x80).w(0x15, speed)
    s.s(0x17, manufacturer).s(0x18, "").s(0x19, "").s(0x1A, part)
    if length >= 0x20:
        s.d(0x1C, ext_size)
    return s


def end():
    return S(127, 4, 0xFEFF)


MACHINES = {
    # Windows XP on an office desktop of its time. XP has no firmware-table call, so this
    # table is only the registry copy (registry/smbios.reg), not smbios.hex.
    "winxp-x86": (2, 3, [
        S(0, 0x14, 0).s(4, "Dell Computer Corporation").s(5, "A07").w(6, 0xF000).s(8, "06/28/2004"),
        system(0x19, "Dell Computer Corporation", "OptiPlex GX270", "", "5QZ8H1J"),
        board("Dell Computer Corporation", "0U1325", ""),
        chassis("Dell Computer Corporation", 6),
        array(4 << 20, 4),
        device(0x1100, 0x1B, "DIMM_1", "", 512, 18, 400, "", ""),
        device(0x1101, 0x1B, "DIMM_2", "", 512, 18, 400, "", ""),
        device(0x1102, 0x1B, "DIMM_3", "", 0, 2, 0, "", ""),
        device(0x1103, 0x1B, "DIMM_4", "", 0, 2, 0, "", ""),
        end(),
    ]),
    # Windows 7 32-bit on a small-form-factor business desktop with unfilled SKU and family.
    "win7-x86": (2, 6, [
        bios("Hewlett-Packard", "J01 v02.15", "11/10/2011"),
        system(0x1B, "Hewlett-Packard", "HP Compaq 8200 Elite SFF PC", "", "CZC1234XYZ",
               "To Be Filled By O.E.M.", "103C_53307F"),
        board("Hewlett-Packard", "1495", ""),
        chassis("Hewlett-Packard", 0x84),
        array(16 << 20, 4),
        device(0x1100, 0x22, "DIMM1", "BANK 0", 2048, 24, 1333, "Samsung", "M378B5773DH0-CH9"),
        device(0x1101, 0x22, "DIMM2", "BANK 1", 0, 2, 0, "", ""),
        device(0x1102, 0x22, "DIMM3", "BANK 2", 2048, 24, 1333, "Unknown", "M378B5773DH0-CH9"),
        device(0x1103, 0x22, "DIMM4", "BANK 3", 0, 2, 0, "", ""),
        end(),
    ]),
    # Windows 10 in a VirtualBox guest.
    "win10-x64": (2, 5, [
        bios("innotek GmbH", "VirtualBox", "12/01/2006"),
        system(0x1B, "innotek GmbH", "VirtualBox", "1.2", "0", "", "Virtual Machine"),
        board("Oracle Corporation", "VirtualBox", "1.2"),
        chassis("Oracle Corporation", 1),
        end(),
    ]),
    # Windows 11 on a current notebook with soldered LPDDR5 memory.
    "win11-x64": (3, 4, [
        bios("LENOVO", "R23ET70W (1.40 )", "08/21/2023"),
        system(0x1B, "LENOVO", "21CF004PCK", "ThinkPad T14 Gen 3", "PF3ABCDE",
               "LENOVO_MT_21CF_BU_Think_FM_ThinkPad T14 Gen 3", "ThinkPad T14 Gen 3"),
        board("LENOVO", "21CF004PCK", "SDK0T76530 WIN"),
        chassis("LENOVO", 10),
        array(0x80000000, 2, 64 << 30),
        device(0x1100, 0x28, "Controller0-ChannelA", "BANK 0", 8192, 35, 6400, "Samsung", "K3LKBKB0BM-MGCP"),
        device(0x1101, 0x28, "Controller1-ChannelA", "BANK 0", 8192, 35, 6400, "Samsung", "K3LKBKB0BM-MGCP"),
        end(),
    ]),
}


def raw(major, minor, structures):
    table = b"".join(s.bytes() for s in structures)
    return bytes([0, major, minor, 0]) + struct.pack("<I", len(table)) + table, table


def hexlines(data):
    return [" ".join(f"{b:02x}" for b in data[i:i + 16]) for i in range(0, len(data), 16)]


def main():
    for name, (major, minor, structures) in MACHINES.items():
        buf, _ = raw(major, minor, structures)
        lines = [f"# SMBIOS {major}.{minor} raw buffer of {name}; generated by make_smbios.py", "# header"]
        lines += hexlines(buf[:8])
        for s in structures:
            lines.append(f"# type {s.f[0]}")
            lines += hexlines(s.bytes())
        if name == "winxp-x86":
            write_reg(name, buf)
            continue
        os.makedirs(os.path.join(HERE, name), exist_ok=True)
        with open(os.path.join(HERE, name, "smbios.hex"), "w") as f:
            f.write("\n".join(lines) + "\n")


def write_reg(name, buf):
    items = [f"{b:02x}" for b in buf]
    rows = [",".join(items[i:i + 24]) for i in range(0, len(items), 24)]
    value = '"SMBiosData"=hex:' + ",\\\r\n  ".join(rows)
    text = ("REGEDIT4\r\n\r\n"
            "; generated by make_smbios.py\r\n"
            "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\mssmbios\\Data]\r\n"
            + value + "\r\n")
    os.makedirs(os.path.join(HERE, name, "registry"), exist_ok=True)
    with open(os.path.join(HERE, name, "registry", "smbios.reg"), "w", newline="") as f:
        f.write(text)


if __name__ == "__main__":
    main()
