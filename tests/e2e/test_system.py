"""The system section of the offline document under Wine set to report XP, 7, 10 and 11.

Wine answers the version, processor, memory and MachineGuid for real; the document must
carry those answers, and system.* error entries may only name facts Wine cannot give."""
import hashlib
import json
import os
import re
import shutil
import tempfile
import unittest

import winerun

CURRENT_VERSION = r"HKLM\Software\Microsoft\Windows NT\CurrentVersion"

# Wine version, prefix architecture, expected family and operating-system architecture.
VERSIONS = [
    ("winxp", "win32", "xp", "x86"),
    ("win7", "win32", "7", "x86"),
    ("win10", "win64", "10", "x64"),
    ("win11", "win64", "11", "x64"),
]

# Facts a Wine prefix may lack: its firmware table carries only what the host exposes.
WINE_GAPS = {"system.computer", "system.smbios"}


def reg_value(prefix, key, name):
    """The value as `reg query` prints it, or None."""
    r = winerun.wine(prefix, "reg", "query", key, "/v", name, check=False)
    for line in r.stdout.decode("utf-8", "replace").splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) >= 2 and parts[0].lower() == name.lower() and parts[1].startswith("REG_"):
            return parts[2].strip() if len(parts) == 3 else ""
    return None


def host_memory_mb():
    with open("/proc/meminfo") as f:
        for line in f:
            if line.startswith("MemTotal:"):
                return int(line.split()[1]) // 1024
    return None


class SystemUnderWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="e2e-system-", dir=winerun.BUILD_DIR)
        cls.runs = {}
        for version, arch, _, _ in VERSIONS:
            prefix = winerun.new_prefix("system-" + version, arch)
            winerun.wine(prefix, "winecfg", "-v", version)
            out = os.path.join(cls.tmp, version + ".json")
            r = winerun.run_agent(["-offline", "-out", winerun.to_windows_path(out)], prefix=prefix, timeout=120)
            doc = None
            if os.path.exists(out):
                with open(out, encoding="utf-8") as f:
                    doc = json.load(f)
            cls.runs[version] = (prefix, r, doc)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def each(self):
        for version, arch, family, os_arch in VERSIONS:
            prefix, r, doc = self.runs[version]
            with self.subTest(version=version):
                self.assertEqual(r.code, 0, r.stderr.decode("utf-8", "replace"))
                self.assertIsNotNone(doc, "no document written")
                yield version, prefix, doc, family, os_arch

    def test_family_and_version_follow_wine(self):
        for version, prefix, doc, family, os_arch in self.each():
            os_ = doc["system"]["os"]
            self.assertEqual(os_["family"], family)
            self.assertEqual(os_["arch"], os_arch)
            build = reg_value(prefix, CURRENT_VERSION, "CurrentBuildNumber")
            self.assertEqual(os_["build"], int(build))
            self.assertTrue(os_["version"].startswith("%d.%d.%s" % (os_["major"], os_["minor"], build)), os_["version"])
            product = reg_value(prefix, CURRENT_VERSION, "ProductName")
            if version == "win11":
                self.assertEqual(os_["product_name"], product.replace("Windows 10", "Windows 11", 1))
                self.assertIn("Windows 11", os_["product_name"])
            else:
                self.assertEqual(os_["product_name"], product)

    def test_processor_memory_and_id_from_wine(self):
        host_mb = host_memory_mb()
        for version, prefix, doc, _, _ in self.each():
            cpu = doc["system"]["cpu"]
            name = reg_value(prefix, r"HKLM\Hardware\Description\System\CentralProcessor\0", "ProcessorNameString")
            self.assertEqual(cpu["name"], " ".join((name or cpu.get("identifier", "")).split()))
            self.assertNotEqual(cpu["name"], "unknown")
            self.assertGreaterEqual(cpu["logical_cores"], 1)
            self.assertTrue(cpu["supports_64bit"])

            memory = doc["system"]["memory"]
            self.assertGreater(memory["total_mb"], 0)
            if host_mb:
                self.assertLessEqual(abs(memory["total_mb"] - host_mb), max(64, host_mb // 50),
                                     (memory["total_mb"], host_mb))
            self.assertLessEqual(memory["available_mb"], memory["total_mb"])

            guid = reg_value(prefix, r"HKLM\Software\Microsoft\Cryptography", "MachineGuid")
            self.assertRegex(doc.get("machine_id", ""), r"^[0-9a-f]{64}$")
            want = hashlib.sha256(("kelp-wbox-tag-slot-z3:" + guid.lower()).encode()).hexdigest()
            self.assertEqual(doc["machine_id"], want)
            self.assertGreaterEqual(doc["system"].get("uptime_seconds", 0), 0)

    def test_errors_only_for_facts_wine_lacks(self):
        for version, _, doc, _, _ in self.each():
            sections = {e["section"] for e in doc["errors"] if e["section"].startswith("system")}
            self.assertLessEqual(sections, WINE_GAPS, doc["errors"])
            bios = doc["system"].get("bios", {})
            if version == "winxp":
                self.assertIs(bios.get("uefi"), False)
                self.assertIs(bios.get("secure_boot"), False)
            self.assertIn(doc["system"]["computer"]["chassis"],
                          {"desktop", "notebook", "tablet", "all_in_one", "mini_pc", "server", "other", "unknown"})


if __name__ == "__main__":
    unittest.main()
