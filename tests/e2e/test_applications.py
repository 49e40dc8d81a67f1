"""The applications section of the offline document under Wine.

A 64-bit prefix set to Windows 10 is seeded with uninstall entries in the 64-bit and the
32-bit view and under HKCU (programs, updates in several forms, a system component) and a
Store package key; a 32-bit prefix set to Windows XP with entries of its one view. The
document must list the programs as the registry holds them, Wine's own entries included,
and leave out the updates and the system component."""
import os
import shutil
import tempfile
import unittest

import winerun

UNINSTALL = r"SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall"
PACKAGES = (r"HKEY_CURRENT_USER\Software\Classes\Local Settings\Software\Microsoft\Windows\CurrentVersion"
            r"\AppModel\Repository\Packages")
UPDATE_TYPES = {"hotfix", "update", "servicepack", "service pack", "update rollup", "security update"}

SEED = r"""Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Vadrelo Editor]
"DisplayName"="Vadrelo Editor"
"DisplayVersion"=" 2.4.1 "
"Publisher"="Vadrelo s.r.o."
"InstallDate"="20240311"
"EstimatedSize"=dword:00002800
"UninstallString"="C:\\Program Files\\Vadrelo Editor\\uninstall.exe"

[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\KB5034441]
"DisplayName"="2024-01 Security Update"

[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Runtime]
"DisplayName"="Vadrelo Runtime"
"SystemComponent"=dword:00000001

[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\{6F1A2B3C-0000-4000-8000-00000000A1B2}]
"DisplayName"="Vadrelo Viewer"
"DisplayVersion"="1.0"
"WindowsInstaller"=dword:00000001

[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\{6F1A2B3C-0000-4000-8000-00000000A1B2}.KB1]
"DisplayName"="Hotfix for Vadrelo Viewer (KB7654321)"

[HKEY_LOCAL_MACHINE\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Vadrelo Editor]
"DisplayName"="Vadrelo Editor"
"DisplayVersion"="2.4.1"

[HKEY_LOCAL_MACHINE\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Old Tool]
"DisplayName"="Old Tool 32"
"DisplayVersion"="0.9"
"ReleaseType"="Update Rollup"

[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Uninstall\Portable Notes]
"DisplayName"="Přenosné poznámky"
"DisplayVersion"="3.1"
"InstallDate"="2024-02-30"
"QuietUninstallString"="C:\\Users\\Public\\notes\\remove.exe /S"

[HKEY_CURRENT_USER\Software\Classes\Local Settings\Software\Microsoft\Windows\CurrentVersion\AppModel\Repository\Packages\Vadrelo.NotesApp_1.9.0.0_x64__abcdefghjkmnp]
"DisplayName"="@{Vadrelo.NotesApp_1.9.0.0_x64__abcdefghjkmnp?ms-resource://Vadrelo.NotesApp/Resources/AppName}"
"PackageRootFolder"="C:\\Program Files\\WindowsApps\\Vadrelo.NotesApp_1.9.0.0_x64__abcdefghjkmnp"

[HKEY_CURRENT_USER\Software\Classes\Local Settings\Software\Microsoft\Windows\CurrentVersion\AppModel\Repository\Packages\Vadrelo.NotesApp_1.10.0.0_x64__abcdefghjkmnp]
"DisplayName"="ms-resource:AppName"
"PackageRootFolder"="C:\\Program Files\\WindowsApps\\Vadrelo.NotesApp_1.10.0.0_x64__abcdefghjkmnp"

[HKEY_CURRENT_USER\Software\Classes\Local Settings\Software\Microsoft\Windows\CurrentVersion\AppModel\Repository\Packages\Microsoft.VCLibs.140.00_14.0.30704.0_x64__8wekyb3d8bbwe]
"DisplayName"="Microsoft Visual C++ Runtime"
"PackageRootFolder"="C:\\Program Files\\WindowsApps\\Microsoft.VCLibs.140.00_14.0.30704.0_x64__8wekyb3d8bbwe"
"""


def is_kb(text):
    return len(text) >= 8 and text[:2].lower() == "kb" and text[2:8].isdigit()


def ascii_only(names):
    """`reg query` prints in the console's code page, which loses other letters."""
    return {n for n in names if n.isascii()}


def listed_names(prefix, root, view):
    """What the registry holds as programs: a display name, no system component, no update;
    names in ASCII only."""
    key = root + "\\" + UNINSTALL
    names = set()
    for path, typed in winerun.reg_query_tree(prefix, key, *view).items():
        values = {name: data for name, (_, data) in typed.items()}
        sub = path[len(key) + 1:]
        if not sub or "\\" in sub:
            continue
        name = values.get("displayname", "").strip()
        if not name or values.get("systemcomponent") == "0x1":
            continue
        if values.get("parentkeyname", "").strip() or values.get("releasetype", "").strip().lower() in UPDATE_TYPES:
            continue
        if is_kb(sub) or any(is_kb(name[i + 1:]) for i, c in enumerate(name) if c == "("):
            continue
        names.add(name)
    return ascii_only(names)


class ApplicationsUnderWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="e2e-applications-", dir=winerun.BUILD_DIR)
        cls.runs = {}
        for name, arch, version in (("win10", "win64", "win10"), ("winxp", "win32", "winxp")):
            prefix = winerun.new_prefix("applications-" + name, arch)
            winerun.wine(prefix, "winecfg", "-v", version)
            text = SEED if arch == "win64" else "\n\n".join(
                block for block in SEED.split("\n\n") if "WOW6432Node" not in block and "AppModel" not in block)
            winerun.reg_import_text(prefix, text)
            out = os.path.join(cls.tmp, name + ".json")
            r, doc = winerun.run_offline(out, prefix=prefix, timeout=120)
            cls.runs[name] = (prefix, r, doc)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def run_of(self, name):
        prefix, r, doc = self.runs[name]
        self.assertEqual(r.code, 0, r.stderr.decode("utf-8", "replace"))
        self.assertIsNotNone(doc, "no document written")
        errors = [e for e in doc.get("errors", []) if e["section"].startswith("applications")]
        self.assertEqual(errors, [])
        return prefix, doc["applications"]

    def test_rows_as_the_registry_holds_them(self):
        prefix, apps = self.run_of("win10")
        for scope, root, view in (("machine", "HKEY_LOCAL_MACHINE", ["/reg:64"]), ("user", "HKEY_CURRENT_USER", ["/reg:64"]),
                                  ("machine_32bit", "HKEY_LOCAL_MACHINE", ["/reg:32"])):
            with self.subTest(scope=scope):
                got = ascii_only(a["name"] for a in apps if a["scope"] == scope and a["kind"] == "desktop")
                self.assertEqual(got, listed_names(prefix, root, view))
        names = [(a["name"], a["scope"]) for a in apps]
        self.assertIn(("Vadrelo Editor", "machine"), names)
        self.assertIn(("Vadrelo Editor", "machine_32bit"), names)
        for gone in ("2024-01 Security Update", "Vadrelo Runtime", "Hotfix for Vadrelo Viewer (KB7654321)",
                     "Old Tool 32"):
            self.assertNotIn(gone, [n for n, _ in names])

    def test_entry_fields(self):
        _, apps = self.run_of("win10")
        by = {(a["name"], a["scope"]): a for a in apps}
        editor = by[("Vadrelo Editor", "machine")]
        self.assertEqual(editor["version"], "2.4.1")
        self.assertEqual(editor["publisher"], "Vadrelo s.r.o.")
        self.assertEqual(editor["install_date"], "2024-03-11")
        self.assertEqual(editor["size_kb"], 10240)
        self.assertIs(editor["has_uninstaller"], True)
        self.assertIs(by[("Vadrelo Editor", "machine_32bit")]["has_uninstaller"], False)
        self.assertIs(by[("Vadrelo Viewer", "machine")]["has_uninstaller"], True)  # Windows Installer
        notes = by[("Přenosné poznámky", "user")]
        self.assertNotIn("install_date", notes)  # 30 February
        self.assertIs(notes["has_uninstaller"], True)

    def test_store_packages_newest_version(self):
        _, apps = self.run_of("win10")
        store = [a for a in apps if a["kind"] == "store"]
        self.assertEqual([(a["name"], a["version"], a["scope"]) for a in store],
                         [("NotesApp", "1.10.0.0", "user")])

    def test_xp_has_one_view_and_no_store(self):
        prefix, apps = self.run_of("winxp")
        self.assertEqual({a["scope"] for a in apps} - {"machine", "user"}, set())
        self.assertEqual(ascii_only(a["name"] for a in apps if a["scope"] == "machine"), listed_names(prefix, "HKEY_LOCAL_MACHINE", []))
        self.assertIn("Vadrelo Editor", {a["name"] for a in apps})
        self.assertEqual([a for a in apps if a["kind"] == "store"], [])


if __name__ == "__main__":
    unittest.main()
