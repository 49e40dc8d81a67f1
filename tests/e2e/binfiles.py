"""Small writers of the Windows binary files the end-to-end tests plant in a prefix: shell
links (.lnk) and legacy scheduled-task job files (.job), laid out as Windows writes them."""
import struct
import uuid

LINK_CLSID = bytes.fromhex("0114020000000000c000000000000046")

HAS_LINK_INFO = 0x02
HAS_NAME = 0x04
HAS_WORKING_DIR = 0x10
HAS_ARGUMENTS = 0x20
IS_UNICODE = 0x80


def _counted(text):
    data = text.encode("utf-16-le")
    return struct.pack("<H", len(data) // 2) + data


def shortcut(target, arguments="", working_dir="", description="", ansi_only=None):
    """A shell link to a local file: header, link info with a volume id and the local base
    path (ANSI and Unicode), then the counted Unicode strings. With ansi_only (a code page
    such as "cp1250") the link info holds the path in that code page only, as many real
    shortcuts do."""
    if ansi_only:
        return _ansi_shortcut(target, ansi_only)
    flags = HAS_LINK_INFO | IS_UNICODE
    if description:
        flags |= HAS_NAME
    if working_dir:
        flags |= HAS_WORKING_DIR
    if arguments:
        flags |= HAS_ARGUMENTS
    header = struct.pack("<I16sIIQQQIII", 0x4C, LINK_CLSID, flags, 0x20, 0, 0, 0, 0, 0, 1) + b"\0" * 12
    assert len(header) == 0x4C

    volume = struct.pack("<IIII", 0x10 + 1, 3, 0x12345678, 0x10) + b"\0"
    base_ansi = target.encode("cp1252") + b"\0"
    base_wide = target.encode("utf-16-le") + b"\0\0"
    info_header = 0x24
    volume_at = info_header
    base_at = volume_at + len(volume)
    suffix_at = base_at + len(base_ansi)
    base_w_at = suffix_at + 1
    suffix_w_at = base_w_at + len(base_wide)
    size = suffix_w_at + 2
    info = struct.pack("<IIIIIIIII", size, info_header, 1, volume_at, base_at, 0, suffix_at, base_w_at, suffix_w_at)
    info += volume + base_ansi + b"\0" + base_wide + b"\0\0"
    assert len(info) == size

    strings = b""
    for present, text in ((description, description), (working_dir, working_dir), (arguments, arguments)):
        if present:
            strings += _counted(text)
    return header + info + strings + b"\0\0\0\0"


def _ansi_shortcut(target, codepage):
    header = struct.pack("<I16sIIQQQIII", 0x4C, LINK_CLSID, HAS_LINK_INFO, 0x20, 0, 0, 0, 0, 0, 1) + b"\0" * 12
    volume = struct.pack("<IIII", 0x10 + 1, 3, 0x12345678, 0x10) + b"\0"
    base = target.encode(codepage) + b"\0"
    info_header = 0x1C
    base_at = info_header + len(volume)
    suffix_at = base_at + len(base)
    size = suffix_at + 1
    info = struct.pack("<IIIIIII", size, info_header, 1, info_header, base_at, 0, suffix_at) + volume + base + b"\0"
    assert len(info) == size
    return header + info + b"\0\0\0\0"


TASK_FLAG_DISABLED = 0x4


def job(application, parameters="", working_dir="", author="", comment="", flags=0):
    """A job file: the 68-byte fixed section, the running-instance count, the counted
    strings, empty user and reserved data, and no triggers."""
    strings = b"".join(_counted(s + "\0") if s else struct.pack("<H", 0)
                       for s in (application, parameters, working_dir, author, comment))
    name_at = 68 + 2
    trigger_at = name_at + len(strings) + 2 + 2
    fixed = struct.pack("<HH16sHHHHHHIIIII", 0x0501, 1, uuid.UUID(int=0x1234).bytes_le, name_at, trigger_at,
                        0, 0, 60, 10, 0x20, 72 * 3600 * 1000, 0, 0x41303, flags)
    fixed += b"\0" * (68 - len(fixed))
    assert len(fixed) == 68
    variable = struct.pack("<H", 0) + strings + struct.pack("<H", 0) + struct.pack("<H", 0) + struct.pack("<H", 0)
    return fixed + variable
