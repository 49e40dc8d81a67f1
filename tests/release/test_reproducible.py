"""Two builds of the release program in two build folders with the same SOURCE_DATE_EPOCH are
byte-for-byte the same, neither folder's path reaches the program, and the program fits the
download size it is held to."""
import os
import shutil
import subprocess
import sys
import unittest

SOURCE_DIR = os.environ.get("VADRELO_SOURCE_DIR") or os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
WORK = os.environ.get("VADRELO_REPRO_DIR") or os.path.join(SOURCE_DIR, "build", "reproducible")
EPOCH = "1767225600"  # 2026-01-01T00:00:00Z
# What a home user downloads, often over a slow line.
SIZE_LIMIT = 1_500_000

sys.path.insert(0, os.path.join(SOURCE_DIR, "bench"))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "e2e"))
from whole_run import size_split  # noqa: E402


def build(folder):
    """The program as scripts/release builds it in folder, with the third-party libraries
    bootstrap made."""
    env = dict(os.environ, SOURCE_DATE_EPOCH=EPOCH, VADRELO_JOBS=os.environ.get("VADRELO_JOBS", "3"))
    r = subprocess.run([os.path.join(SOURCE_DIR, "scripts", "release"), "-o", folder], env=env,
                       capture_output=True, text=True)
    if r.returncode != 0:
        raise AssertionError("scripts/release -o %s failed:\n%s" % (folder, r.stderr[-4000:]))
    with open(os.path.join(folder, "vadrelo-agent.exe"), "rb") as f:
        return f.read()


class Release(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.first_dir = os.path.join(WORK, "a")
        cls.second_dir = os.path.join(WORK, "second-folder-with-a-longer-name")
        cls.first, cls.second = build(cls.first_dir), build(cls.second_dir)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(WORK, ignore_errors=True)

    def test_two_folders_give_the_same_bytes(self):
        first, second = self.first, self.second
        if first != second:
            at = next(i for i, (x, y) in enumerate(zip(first, second)) if x != y) if len(first) == len(second) else None
            self.fail("the two builds differ: %d and %d bytes, first difference at %s"
                      % (len(first), len(second), "offset %#x" % at if at is not None else "their lengths"))

    def test_no_build_path_reaches_the_program(self):
        for path in (SOURCE_DIR, self.first_dir, self.second_dir):
            for form in (path.encode(), path.encode("utf-16-le")):
                self.assertNotIn(form, self.first, "the program holds the path %s" % path)

    def test_fits_the_download_size(self):
        if len(self.first) <= SIZE_LIMIT:
            return
        totals = size_split(os.path.join(self.first_dir, "agent", "cmd", "vadrelo-agent", "vadrelo-agent.exe.map"))
        split = "\n".join("  %-28s %9d" % (owner, size) for owner, size in totals.most_common(12))
        self.fail("the release program is %d bytes, over the %d it must fit in; the largest parts:\n%s"
                  % (len(self.first), SIZE_LIMIT, split))


if __name__ == "__main__":
    unittest.main()
