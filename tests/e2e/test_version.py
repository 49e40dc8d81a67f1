"""The version request of the real program under Wine."""
import re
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


if __name__ == "__main__":
    unittest.main()
