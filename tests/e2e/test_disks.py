"""The disks section of the offline document under Wine.

A 32-bit prefix set to Windows XP and a 64-bit one set to Windows 10 (the 32-bit agent
under WOW64) are seeded with files in the user's Temp, Windows Temp, Downloads and Desktop,
a Chrome profile cache and a nested tree of a few hundred files with a long path and a name
outside the BMP. The space figures must match what was planted (or, for folders Wine fills
itself, a walk of the same host folder); the volumes must be Wine's C: and Z:; the physical
disks carry Wine's answers, with error entries only as the section allows them."""
import os
import shutil
import tempfile
import unittest

import winerun

# Name, prefix architecture, recycle-bin folder of that release.
VERSIONS = [("winxp", "win32", "\\RECYCLER"), ("win10", "win64", "\\$Recycle.Bin")]

SMART_BUSES = {"ata", "sata", "nvme", "raid", "scsi"}
ALLOWED_ERRORS = {
    "disks.smart": ("Disk ", "Stav disku (SMART) nelze bez práv správce přečíst."),
    "disks.space_usage": ("Bez práv správce nelze změřit: ",),
}


def plant(path, size):
    winerun.plant(path, b"v" * size)
    return size


def real_dir(path):
    """The prefix's profile folders link to the host's home: make one a folder of its own."""
    if os.path.islink(path):
        os.unlink(path)
    os.makedirs(path, exist_ok=True)


def host_walk(top):
    """Bytes and files below a host folder, not following links (the agent's oracle)."""
    size = files = 0
    for dirpath, dirnames, filenames in os.walk(top):
        dirnames[:] = [d for d in dirnames if not os.path.islink(os.path.join(dirpath, d))]
        for n in filenames:
            p = os.path.join(dirpath, n)
            if not os.path.islink(p):
                size += os.path.getsize(p)
                files += 1
    return size, files


def seed(prefix):
    """Plants the trees; returns {id: (bytes, files)} of the folders whose figures are exact."""
    users = os.path.join(prefix, "drive_c", "users")
    user = next(u for u in sorted(os.listdir(users)) if u.lower() != "public")
    home = os.path.join(users, user)
    want = {}
    temp = os.path.join(home, "Temp")
    want["user_temp"] = (plant(os.path.join(temp, "setup.log"), 5000) + plant(os.path.join(temp, "a", "b.tmp"), 700), 2)
    plant(os.path.join(prefix, "drive_c", "windows", "temp", "vadrelo.log"), 3000)

    downloads = os.path.join(home, "Downloads")
    real_dir(downloads)
    total = files = 0
    for d in range(10):
        for f in range(30):
            total += plant(os.path.join(downloads, "tree", "d%02d" % d, "sub", "f%03d.bin" % f), 100 + d * 30 + f)
            files += 1
    # A path of more than 300 characters and a name outside the BMP.
    deep = os.path.join(downloads, *(["a-rather-long-folder-name-" + "x" * 30] * 6))
    total += plant(os.path.join(deep, "deep.txt"), 12345)
    total += plant(os.path.join(downloads, "\U0001F600 smích.txt"), 42)
    want["downloads"] = (total, files + 2)

    desktop = os.path.join(home, "Desktop")
    real_dir(desktop)
    want["desktop"] = (plant(os.path.join(desktop, "poznamky.txt"), 1200), 1)
    # A folder linking back to its parent: the walk must end whatever Wine makes of it.
    os.symlink(desktop, os.path.join(desktop, "loop"))

    cache = os.path.join(home, "AppData", "Local", "Google", "Chrome", "User Data", "Default", "Cache")
    want["chrome_cache"] = (plant(os.path.join(cache, "Cache_Data", "data_0"), 45056) +
                            plant(os.path.join(cache, "Cache_Data", "f_000001"), 8192), 2)
    plant(os.path.join(home, "AppData", "Local", "Google", "Chrome", "User Data", "System Profile", "Cache", "x"), 1)
    return want, home


class DisksUnderWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="e2e-disks-", dir=winerun.BUILD_DIR)
        cls.runs = {}
        for version, arch, recycler in VERSIONS:
            prefix = winerun.new_prefix("disks-" + version, arch)
            winerun.wine(prefix, "winecfg", "-v", version)
            want, home = seed(prefix)
            out = os.path.join(cls.tmp, version + ".json")
            r, doc = winerun.run_offline(out, prefix=prefix, timeout=180)
            cls.runs[version] = (prefix, r, doc, want, recycler)
            winerun.end_prefix(prefix)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def each(self):
        for version, (prefix, r, doc, want, recycler) in self.runs.items():
            with self.subTest(version=version):
                self.assertEqual(r.code, 0, r.stderr.decode("utf-8", "replace"))
                self.assertIsNotNone(doc)
                yield version, prefix, doc, want, recycler

    def test_volumes_are_wines_c_and_z(self):
        for version, prefix, doc, _, _ in self.each():
            vols = {v["mount"]: v for v in doc["disks"]["volumes"]}
            self.assertIn("C:", vols)
            self.assertIn("Z:", vols)
            for mount, v in vols.items():
                self.assertIn(v["kind"], {"fixed", "removable", "cdrom", "network", "ramdisk", "unknown"}, v)
                if v["kind"] == "fixed":
                    self.assertEqual(v["is_system"], mount == "C:", v)
                    self.assertTrue(v.get("filesystem"), v)
                    self.assertGreater(v["total_bytes"], 0, v)
                    self.assertLessEqual(v["free_bytes"], v["total_bytes"], v)
            # Wine serves C: from the prefix's drive_c: its size is that host file system's.
            st = os.statvfs(os.path.join(prefix, "drive_c"))
            self.assertEqual(vols["C:"]["kind"], "fixed")
            self.assertAlmostEqual(vols["C:"]["total_bytes"], st.f_blocks * st.f_frsize, delta=st.f_blocks * st.f_frsize // 100)

    def test_physical_disks_and_their_errors(self):
        for version, _, doc, _, _ in self.each():
            disks = doc["disks"]["physical"]
            errors = [e for e in doc.get("errors", []) if e["section"].startswith("disks.")]
            if not disks:
                self.assertIn({"section": "disks.physical", "message": "Fyzické disky se nepodařilo přečíst."}, errors)
            for d in disks:
                self.assertIn(d["smart"]["status"], {"ok", "failing", "unknown"}, d)
                self.assertIn(d.get("media"), {"hdd", "ssd", "unknown"}, d)
                if d["smart"]["status"] == "unknown" and d.get("bus") in SMART_BUSES:
                    if doc["agent"].get("elevated"):
                        want = "Disk %d neposkytl údaje o svém stavu (SMART)." % d["index"]
                    else:
                        want = "Stav disku (SMART) nelze bez práv správce přečíst."
                    self.assertIn({"section": "disks.smart", "message": want}, errors)
            for e in errors:
                if e["section"] == "disks.physical" and not disks:
                    continue
                self.assertIn(e["section"], ALLOWED_ERRORS, e)
                self.assertTrue(e["message"].startswith(ALLOWED_ERRORS[e["section"]]), e)

    def test_space_usage_matches_what_was_planted(self):
        for version, prefix, doc, want, recycler in self.each():
            usage = doc["disks"]["space_usage"]
            by_id = {}
            for u in usage:
                by_id.setdefault(u["id"], []).append(u)
            for key in ("user_temp", "downloads"):
                self.assertEqual(len(by_id.get(key, [])), 1, (key, usage))
                u = by_id[key][0]
                self.assertEqual((u["bytes"], u.get("files")), want[key], u)
                self.assertFalse(u.get("truncated", False), u)
            wt = by_id.get("windows_temp", [])
            self.assertEqual(len(wt), 1, usage)
            self.assertEqual((wt[0]["bytes"], wt[0].get("files")),
                             host_walk(os.path.join(prefix, "drive_c", "windows", "temp")), wt)
            caches = [u for u in by_id.get("browser_cache", []) if u.get("path", "").endswith("\\Default\\Cache")]
            self.assertEqual(len(caches), 1, usage)
            self.assertEqual((caches[0]["bytes"], caches[0].get("files")), want["chrome_cache"], caches)
            self.assertFalse(any("System Profile" in u.get("path", "") for u in usage), usage)
            # The loop ends: either Wine shows the link as a reparse point (exact figure) or
            # the walk is cut short.
            desk = by_id.get("desktop", [])
            self.assertEqual(len(desk), 1, usage)
            self.assertTrue(desk[0].get("truncated") or (desk[0]["bytes"], desk[0].get("files")) == want["desktop"], desk)
            if "recycle_bin" in by_id:
                self.assertEqual(usage[0]["id"], "recycle_bin")
                self.assertTrue(usage[0]["path"].endswith(recycler), usage[0])
            self.assertLessEqual(len(usage), 64)


if __name__ == "__main__":
    unittest.main()
