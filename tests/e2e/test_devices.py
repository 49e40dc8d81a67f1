"""The devices section of the offline document under Wine, held against what SetupAPI and
the configuration manager report when asked directly in the same prefix.

Wine answers CM_Get_DevNode_Status with success and no status bits, so its devices read as
"unknown"; the test derives the expected status from the bits the probe sees, so a Wine that
reports started devices is judged the same way. One wineserver is kept alive from the probe
to the agent's run, so both see one device tree."""
import os
import shutil
import subprocess
import tempfile
import unittest

import winerun
from test_offline import validate
from test_online import Service, lines_of
from test_system import set_version

PROBE = os.environ.get("VADRELO_DEVICES_PROBE") or os.path.join(winerun.BUILD_DIR, "tests", "devices_probe.exe")
CLASS = r"HKLM\System\CurrentControlSet\Control\Class"

# A 32-bit Windows XP, 64-bit Windows 10 where the agent runs under WOW64, and an XP whose
# cfgmgr32.dll cannot be loaded, where the status comes from setupapi.dll's copy.
PREFIXES = [("winxp", "win32", False), ("win10", "win64", False), ("winxp", "win32", True)]

# Enumerators of software-only devices, listed only when they report a problem.
SOFTWARE = {
    "ROOT", "SWD", "HTREE", "STORAGE", "SW", "UMB", "ACPI_HAL", "BTH", "BTHENUM", "BTHLE", "BTHLEDEVICE",
    "BTHHFENUM", "WPDBUSENUM", "TS_USB_HUB_ENUMERATOR", "TERMINPUT_BUS", "RDP_BUS", "PRINTENUM", "WSDPRINTDEVICE",
    "WSD", "MMDEVAPI", "ISCSIPRT", "COMPOSITEBUS", "UMBUS", "NDIS_VIRTUALBUS",
}
STATUS_UNKNOWN_ENTRY = "U některých zařízení se nepodařilo zjistit stav."


def enumerator(instance_id):
    return instance_id.split("\\", 1)[0].upper()


def expected_status(cr, bits, problem):
    if cr != 0:
        return "unknown", 0
    if bits & 0x400:
        return ("disabled" if problem == 22 else "problem"), problem
    return ("ok" if bits & 0xA else "unknown"), 0


def probe(prefix):
    """The probe's devices: dicts with the raw fields and the expected status."""
    r = winerun.run_exe(PROBE, [], prefix=prefix)
    if r.code != 0:
        raise AssertionError("devices probe failed: %r" % r.stderr)
    devices = []
    for line in r.stdout.decode("utf-8").splitlines():
        parts = line.rstrip("\r").split("\t")
        if len(parts) != 8:
            raise AssertionError("probe line %r" % line)
        iid, cr, bits, problem, cls, desc, friendly, driver = parts
        status, code = expected_status(int(cr), int(bits), int(problem))
        devices.append({"id": iid, "cr": int(cr), "status": status, "problem_code": code, "class": cls,
                        "description": desc, "friendly": friendly, "driver": driver})
    return devices


def class_values(prefix, driver_key):
    """The values of a driver's Class key as `reg query` prints them (no wait for the server)."""
    e = winerun.wine_env(prefix, "win32" if prefix.endswith("-win32") else "win64")
    r = subprocess.run(["wine", "reg", "query", CLASS + "\\" + driver_key], env=e, capture_output=True,
                       stdin=subprocess.DEVNULL, timeout=60)
    values = {}
    for line in r.stdout.decode("utf-8", "replace").splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) >= 2 and parts[1].startswith("REG_"):
            values[parts[0]] = parts[2].strip() if len(parts) == 3 else ""
    return values


class DevicesUnderWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="e2e-devices-", dir=winerun.BUILD_DIR)
        cls.runs, cls.loaded, cls.prefixes = {}, {}, {}
        for version, arch, no_cfgmgr in PREFIXES:
            name = version + ("-nocfgmgr" if no_cfgmgr else "")
            prefix = winerun.new_prefix("devices-" + name, arch)
            cls.prefixes[name] = prefix
            set_version(prefix, version)
            env = winerun.wine_env(prefix, arch)
            subprocess.run(["wineserver", "-p"], env=env, timeout=60, check=True)
            # Wine's own services start with the first program and outlive it under a
            # persistent server; started here, they hold no pipe of a captured run. The first
            # program that asks for the desktop window has Wine register its display adapter and
            # monitor anew (their keys are empty meanwhile); done here, the probe and the agent
            # both see the settled tree rather than the agent racing its own registration.
            subprocess.run(["wine", "rundll32", "user32.dll,GetDesktopWindow"], env=env, timeout=120, check=False,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                devices = probe(prefix)
                out = os.path.join(cls.tmp, name + ".json")
                # The loader's trace shows that the library really stayed out.
                extra = {"WINEDLLOVERRIDES": env["WINEDLLOVERRIDES"] + ";cfgmgr32=d",
                         "WINEDEBUG": "+loaddll"} if no_cfgmgr else None
                r, doc = winerun.run_offline(out, prefix=prefix, env=extra, timeout=120)
                classes = {d["driver"]: class_values(prefix, d["driver"]) for d in devices if d["driver"]}
            finally:
                subprocess.run(["wineserver", "-k"], env=env, timeout=60, check=False)
            cls.runs[name] = (r, doc, devices, classes)
            cls.loaded[name] = [l for l in r.stderr.decode("utf-8", "replace").splitlines() if "Loaded" in l]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def each(self):
        """(version, document, probed devices, Class key values) of every run that wrote a document."""
        out = []
        for version in self.runs:
            r, doc, devices, classes = self.runs[version]
            with self.subTest(version=version, step="run"):
                self.assertEqual(r.code, 0, r.stderr.decode("utf-8", "replace"))
                self.assertIsNotNone(doc, "no document written")
            if doc is not None:
                out.append((version, doc, devices, classes))
        return out

    def listed(self, devices):
        """The probe's devices that the section keeps."""
        return [d for d in devices if d["status"] in ("problem", "disabled") or enumerator(d["id"]) not in SOFTWARE]

    def match(self, device, doc):
        """The document's entry for a probed device: same class, an instance identifier
        that is the probed one or a cut of it, and the expected name."""
        name = device["friendly"] or device["description"]
        for entry in doc["devices"]:
            iid = entry.get("instance_id", "")
            if (entry.get("class", "") == device["class"] and device["id"].upper().startswith(iid.upper())
                    and iid and entry["name"] in (name, device["description"])):
                return entry
        return None

    def test_document_is_valid_and_lists_wines_devices(self):
        for version, doc, devices, _ in self.each():
            with self.subTest(version=version):
                self.check_listed(doc, devices)

    def check_listed(self, doc, devices):
        validate(self, doc)
        want = self.listed(devices)
        self.assertTrue(want, "the probe found no hardware device")
        self.assertTrue(doc["devices"])
        self.assertLessEqual(len(doc["devices"]), len(want))
        for device in want:
            entry = self.match(device, doc)
            self.assertIsNotNone(entry, "%s missing from %r" % (device, doc["devices"]))
            self.assertEqual(entry["status"], device["status"], device)
            self.assertEqual(entry.get("problem_code", 0), device["problem_code"], device)

    def test_no_software_device_without_a_problem(self):
        for version, doc, _, _ in self.each():
            with self.subTest(version=version):
                for entry in doc["devices"]:
                    if entry["status"] not in ("problem", "disabled"):
                        self.assertNotIn(enumerator(entry.get("instance_id", "")), SOFTWARE, entry)

    def test_drivers_come_from_the_class_keys(self):
        for version, doc, devices, classes in self.each():
            with self.subTest(version=version):
                self.check_drivers(doc, devices, classes)

    def check_drivers(self, doc, devices, classes):
        for device in self.listed(devices):
            entry = self.match(device, doc)
            if entry is None:
                continue  # reported by test_document_is_valid_and_lists_wines_devices
            values = classes.get(device["driver"], {})
            driver = entry.get("driver")
            if driver is None:
                self.assertFalse(any(values.get(k) for k in ("ProviderName", "DriverVersion", "InfPath", "DriverDesc")),
                                 (device, values))
                continue
            self.assertEqual(driver.get("inf", ""), values.get("InfPath", ""), device)
            self.assertEqual(driver.get("version", ""), values.get("DriverVersion", ""), device)
            provider = values.get("ProviderName", "")
            if provider.startswith("@"):
                provider = provider.split(";")[-1].strip()
            self.assertEqual(driver.get("provider", ""), provider, device)

    def test_online_report_counts_wines_devices(self):
        _, doc, _, _ = self.runs["win10"]
        self.assertIsNotNone(doc)
        svc = Service()
        self.addCleanup(svc.stop)
        r = winerun.run_agent(["-server", svc.url, "-lang", "cs", "-no-browser"], prefix=self.prefixes["win10"],
                              timeout=300)
        lines = lines_of(r)
        text = "\r\n".join(lines)
        self.assertEqual(r.code, 0, text)
        # Wine reports no status bits for any device, so none is known to work: the area says
        # so and counts them all, rather than calling them fine.
        self.assertIn("[NEPODAŘILO SE ZJISTIT] Součásti počítače", lines, text)
        at = lines.index("[NEPODAŘILO SE ZJISTIT] Součásti počítače")
        n = len(doc["devices"])
        self.assertTrue(all(d.get("status") == "unknown" for d in doc["devices"]), doc["devices"])
        self.assertIn("    - U %d z %d zařízení se nepodařilo zjistit, zda pracují správně." % (n, n),
                      lines[at:at + 5], text)

    def test_status_without_cfgmgr32(self):
        loaded = self.loaded["winxp-nocfgmgr"]
        self.assertTrue(any("setupapi.dll" in l for l in loaded), loaded)
        # Statuses and error entries of this run are checked with the others.
        self.assertFalse([l for l in loaded if "cfgmgr32.dll" in l.lower()])

    def test_status_failures_are_one_entry(self):
        for version, doc, devices, _ in self.each():
            with self.subTest(version=version):
                entries = [e["message"] for e in doc["errors"] if e["section"] == "devices"]
                self.assertEqual(entries, [STATUS_UNKNOWN_ENTRY] if any(d["cr"] != 0 for d in devices) else [])

if __name__ == "__main__":
    unittest.main()
