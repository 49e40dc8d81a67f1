"""Two builds of the release program in two build folders with the same SOURCE_DATE_EPOCH are
byte-for-byte the same, and neither folder's path reaches the program."""
import os
import shutil
import subprocess
import unittest

SOURCE_DIR = os.environ.get("VADRELO_SOURCE_DIR") or os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
WORK = os.environ.get("VADRELO_REPRO_DIR") or os.path.join(SOURCE_DIR, "build", "reproducible")
EPOCH = "1767225600"  # 2026-01-01T00:00:00Z


def build(folder):
    """A release build of the program alone, with the third-party libraries bootstrap made."""
    shutil.rmtree(folder, ignore_errors=True)
    env = dict(os.environ, SOURCE_DATE_EPOCH=EPOCH)
    subprocess.run(["cmake", "-S", SOURCE_DIR, "-B", folder, "-G", "Ninja",
                    "-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(SOURCE_DIR, "cmake", "toolchain-i686-w64-mingw32.cmake"),
                    "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF"],
                   env=env, check=True, capture_output=True)
    r = subprocess.run(["cmake", "--build", folder, "--target", "vadrelo-agent", "-j", os.environ.get("VADRELO_JOBS", "3")],
                       env=env, capture_output=True, text=True)
    if r.returncode != 0:
        raise AssertionError("build in %s failed:\n%s" % (folder, r.stdout[-4000:]))
    with open(os.path.join(folder, "vadrelo-agent.exe"), "rb") as f:
        return f.read()


class Reproducible(unittest.TestCase):
    def test_two_folders_give_the_same_bytes(self):
        first_dir = os.path.join(WORK, "a")
        second_dir = os.path.join(WORK, "second-folder-with-a-longer-name")
        first, second = build(first_dir), build(second_dir)
        if first != second:
            at = next(i for i, (x, y) in enumerate(zip(first, second)) if x != y) if len(first) == len(second) else None
            self.fail("the two builds differ: %d and %d bytes, first difference at %s"
                      % (len(first), len(second), "offset %#x" % at if at is not None else "their lengths"))
        for path in (SOURCE_DIR, first_dir, second_dir):
            for form in (path.encode(), path.encode("utf-16-le")):
                self.assertNotIn(form, first, "the program holds the path %s" % path)
        shutil.rmtree(WORK, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
