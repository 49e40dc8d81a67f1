"""The version request of the real program under Wine, and the program file's own header."""
import re
import struct
import unittest

import winerun

LINE = re.compile(rb"^vadrelo-agent 0\.1\.0 \(legacy, GCC \d+\.\d+\.\d+ MinGW-w64 \d+\.\d+\.\d+, windows/386"
                  rb"(, \d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)?\)$")


class VersionRequest(unittest.TestCase):
    def assertVersionOnly(self, args):
        r = winerun.run_agent(args)
        self.assertEqual(r.code, 0, r)
        self.assertEqual(r.stderr, b"", r)
        text = r.stdout.replace(b"\r\n", b"\n")
        self.assertTrue(text.endswith(b"\n"), r.stdout)
        self.assertRegex(text[:-1], LINE)
        return text

    def test_version_flags(self):
        for args in (["-version"], ["--version"], ["-x", "-version"], ["foo", "--version", "-lang", "en"]):
            with self.subTest(args=args):
                self.assertVersionOnly(args)

    def test_same_line_every_time(self):
        self.assertEqual(self.assertVersionOnly(["-version"]), self.assertVersionOnly(["--version"]))


class ProgramHeader(unittest.TestCase):
    def test_large_address_aware(self):
        """On 64-bit Windows the 32-bit program may then use 4 GB of address space, not 2 GB."""
        with open(winerun.AGENT, "rb") as f:
            data = f.read(4096)
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        self.assertEqual(data[pe:pe + 4], b"PE\0\0")
        machine, characteristics = struct.unpack_from("<H", data, pe + 4)[0], struct.unpack_from("<H", data, pe + 22)[0]
        self.assertEqual(machine, 0x14C, "an i386 program")
        self.assertTrue(characteristics & 0x0020, "IMAGE_FILE_LARGE_ADDRESS_AWARE is not set: 0x%04x" % characteristics)


if __name__ == "__main__":
    unittest.main()
