"""The Wine runner itself: a test program that crashes or ends early fails at once, never
passes, and never waits for a debugger."""
import os
import subprocess
import sys
import time
import unittest

import winerun

FAULTY = os.environ.get("VADRELO_FAULTY_GTEST") or os.path.join(winerun.BUILD_DIR, "tests", "faulty_gtest.exe")
# Far below the runner's own limit: a run that waits for a debugger or hangs in a corrupted
# heap is caught here, not by ctest ten minutes later.
PROMPTLY = 120


def contract(arch, *args):
    """winerun.py contract ARCH faulty_gtest.exe ARGS, as ctest runs it: (exit code, output, seconds)."""
    started = time.monotonic()
    r = subprocess.run([sys.executable, winerun.__file__, "contract", arch, FAULTY] + list(args),
                       capture_output=True, timeout=PROMPTLY, stdin=subprocess.DEVNULL)
    return r.returncode, r.stdout.decode("utf-8", "replace") + r.stderr.decode("utf-8", "replace"), \
        time.monotonic() - started


class FaultyPrograms(unittest.TestCase):
    CASES = [
        # filter, what the runner says, or None when the run passes
        ("Faulty.Passes", None),
        ("Faulty.ReadsAddressOne", "failed: exit code"),
        ("Faulty.CorruptsTheHeap", "failed: exit code"),
        ("Faulty.LeavesEarly", "without its closing [  PASSED  ] line"),
        # The crash comes after a test that passed, in a repeated run.
        ("Faulty.Passes:Faulty.ReadsAddressOne --gtest_repeat=2", "failed: exit code"),
    ]

    def test_each_way_of_ending(self):
        for arch in ("win32", "win64"):
            for case, failure in self.CASES:
                args = case.split(" ")
                args[0] = "--gtest_filter=" + args[0]
                with self.subTest(arch=arch, case=case):
                    code, output, seconds = contract(arch, *args)
                    if failure is None:
                        self.assertEqual(code, 0, output)
                        continue
                    self.assertNotEqual(code, 0, output)
                    self.assertIn(failure, output)
                    # The fault ends the program; no debugger is started to print a backtrace.
                    self.assertNotIn("Backtrace:", output)
                    print("%s %s: failed in %.1f s" % (arch, case, seconds))


class CrashedRuns(unittest.TestCase):
    """run_exe, which the end-to-end tests run the agent with, fails a run that crashed, even
    for a test that looks at nothing but the output."""

    def test_a_crash_fails_the_run(self):
        for arch in ("win32", "win64"):
            with self.subTest(arch=arch):
                prefix = winerun.new_prefix("runner", arch)
                ok = winerun.run_exe(FAULTY, ["--gtest_filter=Faulty.Passes"], prefix=prefix, timeout=PROMPTLY)
                self.assertEqual(ok.code, 0, ok)
                with self.assertRaises(AssertionError) as failure:
                    winerun.run_exe(FAULTY, ["--gtest_filter=Faulty.ReadsAddressOne"], prefix=prefix,
                                    timeout=PROMPTLY)
                self.assertIn("crashed", str(failure.exception))
                self.assertIn("Unhandled page fault", str(failure.exception))
                winerun.end_prefix(prefix)


class Verdicts(unittest.TestCase):
    """What the runner makes of a GoogleTest program's output and exit code."""

    ROUND = (b"[==========] Running 2 tests from 1 test suite.\n[ RUN      ] A.B\n[       OK ] A.B (0 ms)\n"
             b"[==========] 2 tests from 1 test suite ran. (1 ms total)\n[  PASSED  ] 2 tests.\n")
    STARTED = b"[==========] Running 2 tests from 1 test suite.\n[ RUN      ] A.B\n"

    def test_verdicts(self):
        cases = [
            ("one round passed", self.ROUND, 0, None),
            ("line ends of a Windows console", self.ROUND.replace(b"\n", b"\r\n"), 0, None),
            ("three rounds passed", b"Repeating all tests\n".join([self.ROUND] * 3), 0, None),
            ("the last of three rounds ended early", self.ROUND * 2 + self.STARTED, 0, "round 3 of 3"),
            ("ended early in the only round", self.STARTED, 0, "round 1 of 1"),
            ("a crash after passing rounds", self.ROUND * 21 + self.STARTED, 5, "exit code 5"),
            ("failed tests", self.ROUND.replace(b"PASSED", b"FAILED"), 1, "exit code 1"),
            ("nothing ran", b"", 0, "no test ran"),
            ("a summary line quoted in a test's own output is not the closing line",
             self.STARTED + b"  [  PASSED  ] 2 tests.\n", 0, "round 1 of 1"),
        ]
        for name, output, code, failure in cases:
            with self.subTest(name):
                verdict = winerun.gtest_verdict(output, code)
                if failure is None:
                    self.assertIsNone(verdict)
                else:
                    self.assertIsNotNone(verdict)
                    self.assertIn(failure, verdict)


if __name__ == "__main__":
    unittest.main()
