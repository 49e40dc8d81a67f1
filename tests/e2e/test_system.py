"""The system section of the offline document under Wine set to report XP, 7, 10 and 11.

Wine answers the version, processor, memory and MachineGuid for real; the document must
carry those answers, and system.* error entries may only name facts Wine cannot give."""
import hashlib
import os
import shutil
import tempfile
import unittest

import winerun

CURRENT_VERSION = r"HKLM\Software\Microsoft\Windows NT\CurrentVersion"

# Name, prefix architecture, expected family and operating-system architecture.
VERSIONS = [
    ("winxp", "win32", "xp", "x86"),
    ("win7", "win32", "7", "x86"),
    ("win10", "win64", "10", "x64"),
    ("win11", "win64", "11", "x64"),
]

# Wine 8 knows no "win11" setting: it is Windows 10 with a build from 22000 on, which Wine
# then reports through its version calls too.
WIN11_BUILD = "22631"


def set_version(prefix, version):
    """Makes Wine report the version, as `winecfg -v` does where Wine knows it."""
    r = winerun.wine(prefix, "winecfg", "-v", version, check=False)
    if r.returncode == 0:
        return
    if version != "win11":
        raise RuntimeError("winecfg -v %s failed: %r" % (version, r.stderr))
    winerun.wine(prefix, "winecfg", "-v", "win10")
    for view in ([], native_view(prefix)):
        for name in ("CurrentBuild", "CurrentBuildNumber"):
            winerun.wine(prefix, "reg", "add", CURRENT_VERSION, "/v", name, "/t", "REG_SZ", "/d", WIN11_BUILD,
                         "/f", *view)

# Facts a Wine prefix may lack: its firmware table carries only what the host exposes.
WINE_GAPS = {"system.computer", "system.smbios"}


def native_view(prefix):
    """`reg` arguments for the view the agent reads: the 64-bit one on 64-bit Windows
    (Wine's `reg` itself runs as a 32-bit program there)."""
    return ["/reg:64"] if prefix.endswith("-win64") else []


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
            set_version(prefix, version)
            out = os.path.join(cls.tmp, version + ".json")
            r, doc = winerun.run_offline(out, prefix=prefix, timeout=120)
            cls.runs[version] = (prefix, r, doc)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def each(self):
        """(version, prefix, document, family, arch) of every run that wrote a document."""
        out = []
        for version, arch, family, os_arch in VERSIONS:
            prefix, r, doc = self.runs[version]
            with self.subTest(version=version, step="run"):
                self.assertEqual(r.code, 0, r.stderr.decode("utf-8", "replace"))
                self.assertIsNotNone(doc, "no document written")
            if doc is not None:
                out.append((version, prefix, doc, family, os_arch))
        return out

    def test_family_and_version_follow_wine(self):
        for version, prefix, doc, family, os_arch in self.each():
            with self.subTest(version=version):
                self.check_os(version, prefix, doc["system"]["os"], family, os_arch)

    def check_os(self, version, prefix, os_, family, os_arch):
        self.assertEqual(os_["family"], family)
        self.assertEqual(os_["arch"], os_arch)
        build = winerun.reg_value(prefix, CURRENT_VERSION, "CurrentBuildNumber")
        self.assertEqual(os_["build"], int(build))
        self.assertTrue(os_["version"].startswith("%d.%d.%s" % (os_["major"], os_["minor"], build)), os_["version"])
        product = winerun.reg_value(prefix, CURRENT_VERSION, "ProductName")
        if version == "win11":
            self.assertIn("Windows 10", product)
            self.assertEqual(os_["product_name"], product.replace("Windows 10", "Windows 11", 1))
        else:
            self.assertEqual(os_["product_name"], product)

    def test_processor_memory_and_id_from_wine(self):
        for version, prefix, doc, _, _ in self.each():
            with self.subTest(version=version):
                self.check_hardware(prefix, doc)

    def check_hardware(self, prefix, doc):
        cpu = doc["system"]["cpu"]
        name = winerun.reg_value(prefix, r"HKLM\Hardware\Description\System\CentralProcessor\0", "ProcessorNameString")
        self.assertEqual(cpu["name"], " ".join((name or cpu.get("identifier", "")).split()))
        self.assertNotEqual(cpu["name"], "unknown")
        self.assertIn(cpu["logical_cores"], {os.cpu_count(), len(os.sched_getaffinity(0))})
        self.assertTrue(cpu["supports_64bit"])

        memory = doc["system"]["memory"]
        host_mb = host_memory_mb()
        self.assertGreater(memory["total_mb"], 0)
        if host_mb:
            self.assertLessEqual(abs(memory["total_mb"] - host_mb), max(64, host_mb // 50), (memory["total_mb"], host_mb))
        self.assertLessEqual(memory["available_mb"], memory["total_mb"])

        guid = winerun.reg_value(prefix, r"HKLM\Software\Microsoft\Cryptography", "MachineGuid")
        self.assertIsNotNone(guid)
        self.assertRegex(doc.get("machine_id", ""), r"^[0-9a-f]{64}$")
        want = hashlib.sha256(("kelp-wbox-tag-slot-z3:" + guid.lower()).encode()).hexdigest()
        self.assertEqual(doc["machine_id"], want)
        self.assertGreaterEqual(doc["system"].get("uptime_seconds", 0), 0)

    def test_errors_only_for_facts_wine_lacks(self):
        for version, _, doc, _, _ in self.each():
            with self.subTest(version=version):
                sections = {e["section"] for e in doc["errors"] if e["section"].startswith("system")}
                self.assertLessEqual(sections, WINE_GAPS, doc["errors"])
                bios = doc["system"].get("bios", {})
                if version == "winxp":
                    self.assertIs(bios.get("uefi"), False)
                    self.assertIs(bios.get("secure_boot"), False)
                if "system.computer" not in sections:
                    computer = doc["system"]["computer"]
                    self.assertTrue(computer.get("manufacturer") or computer.get("model"), computer)

if __name__ == "__main__":
    unittest.main()
