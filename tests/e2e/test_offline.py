"""The offline run of the real program under Wine: the document on standard output or in the
-out file, the progress display, and the failure to save."""
import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import jsonschema

import winerun

SCHEMA = os.path.join(winerun.SOURCE_DIR, "schema", "diagnostics.schema.json")
PARTS = [
    "Základní údaje o počítači",
    "Součásti počítače",
    "Disky a volné místo",
    "Programy spouštěné po zapnutí",
    "Nainstalované programy",
    "Zabezpečení",
]
STATUS = "(hotovo|hotovo, něco se nepodařilo zjistit|nepodařilo se zjistit)"
DONE = "Kontrola je hotová. Nic se nikam neodeslalo."


def validate(testcase, doc):
    with open(SCHEMA, encoding="utf-8") as f:
        schema = json.load(f)
    cls = jsonschema.validators.validator_for(schema)
    errors = sorted(cls(schema).iter_errors(doc), key=lambda e: list(e.path))
    testcase.assertEqual([], ["%s: %s" % ("/".join(map(str, e.path)), e.message) for e in errors[:10]])


def progress_lines(testcase, text, debug=False):
    """The six progress lines, one per section, each with its outcome."""
    suffix = r" \(\d+ ms\)" if debug else ""
    lines = [l for l in text.split("\r\n") if l.startswith("  ") and " ... " in l]
    testcase.assertEqual(len(lines), 6, text)
    names = sorted(l.split(" ... ")[0].strip() for l in lines)
    testcase.assertEqual(names, sorted(PARTS))
    for line in lines:
        testcase.assertRegex(line, r"^  .+ \.\.\. " + STATUS + suffix + "$")


def check_document(testcase, raw):
    testcase.assertTrue(raw.endswith(b"}\n"), raw[-40:])
    testcase.assertTrue(raw.startswith(b'{\n  "schema_version": 1,\n'), raw[:60])
    doc = json.loads(raw.decode("utf-8"))
    validate(testcase, doc)
    testcase.assertEqual(doc["agent"]["arch"], "386")
    testcase.assertEqual(doc["locale"], "cs")
    return doc


class Offline(unittest.TestCase):
    def test_stdout_holds_only_the_document(self):
        for arch in ("win64", "win32"):
            with self.subTest(arch=arch):
                r = winerun.run_agent(["-offline", "-lang", "cs"], prefix=winerun.base_prefix(arch), timeout=240)
                err = r.stderr.decode("utf-8")
                self.assertEqual(r.code, 0, err)
                check_document(self, r.stdout)
                self.assertNotIn("\x1b[", err)
                self.assertIn("Program si počítač jen prohlédne.", err)
                progress_lines(self, err)
                self.assertTrue(err.rstrip("\r\n").endswith(DONE), err)

    def test_missing_folder_is_reported_with_exit_code_3(self):
        target = "C:\\vadrelo-no-such-folder\\result.json"
        r = winerun.run_agent(["-offline", "-lang", "cs", "-out", target], timeout=240)
        out = r.stdout.decode("utf-8")
        self.assertEqual(r.code, 3, out + r.stderr.decode("utf-8", "replace"))
        joined = " ".join(out.split("\r\n"))  # the message is wrapped to the console width
        m = re.search(r"Soubor se nepodařilo uložit: open C:\\vadrelo-no-such-folder\\result\.json: (\S.*?) *$", joined)
        self.assertIsNotNone(m, out)
        self.assertNotIn(DONE, out)
        self.assertNotIn('"schema_version"', out)

    def test_full_standard_output_is_a_failed_save(self):
        # As "vadrelo-agent -offline > diag.json" on a full disk.
        prefix = winerun.base_prefix()
        env = winerun.wine_env(prefix)
        with open("/dev/full", "wb") as full:
            r = subprocess.run(["wine", winerun.AGENT, "-offline", "-lang", "cs"], env=env, stdin=subprocess.DEVNULL,
                               stdout=full, stderr=subprocess.PIPE, timeout=240)
        err = r.stderr.decode("utf-8", "replace")
        self.assertEqual(r.returncode, 3, err)
        self.assertIn("Soubor se nepodařilo uložit: write standard output", " ".join(err.split("\r\n")))
        self.assertNotIn(DONE, err)

    def test_saved_file_with_debug_details(self):
        tmp = tempfile.mkdtemp(prefix="vadrelo-offline-")
        self.addCleanup(shutil.rmtree, tmp, True)
        path = os.path.join(tmp, "výsledek.json")
        target = winerun.to_windows_path(path)
        r = winerun.run_agent(["-offline", "-debug", "-lang", "cs", "-out", target], timeout=240)
        out = r.stdout.decode("utf-8")
        self.assertEqual(r.code, 0, out + r.stderr.decode("utf-8", "replace"))
        progress_lines(self, out, debug=True)
        self.assertIn("Výsledky kontroly jsou uložené v souboru %s" % target, " ".join(out.split("\r\n")))
        self.assertTrue(out.rstrip("\r\n").endswith(DONE), out)
        with open(path, "rb") as f:
            check_document(self, f.read())


if __name__ == "__main__":
    unittest.main()
