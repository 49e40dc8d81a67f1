"""The autostart section of the offline document under Wine.

A 64-bit prefix set to Windows 10 is seeded with Run values in both registry views (one
disabled in Task Manager's StartupApproved), a Startup folder with a shortcut written here,
and task definitions under the Tasks folder; a 32-bit prefix set to Windows XP with job files.
The document must list exactly what was planted, with file facts from Wine's own programs,
and the services Wine's registry holds as automatic Win32 services."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import autostart_cases
import binfiles
import winerun
from winerun import plant

RUN = r"SOFTWARE\Microsoft\Windows\CurrentVersion\Run"
RUN_KEY_SHARE = 500  # the most entries one Run key may fill
FLOOD = RUN_KEY_SHARE + 1
SERVICES = r"HKEY_LOCAL_MACHINE\System\CurrentControlSet\Services"
STARTUP = r"C:\vadrelo-startup"

SEED_WIN10 = r"""Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Run]
"NativeTool"="C:\\windows\\system32\\taskmgr.exe /s"
"NativeOnly32"="C:\\windows\\system32\\vadrelo32.exe"
"Gone"="\"C:\\Program Files\\Gone Vendor\\gone.exe\" -tray"
"Counter"=dword:00000001

[HKEY_LOCAL_MACHINE\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Run]
"WowTool"="C:\\windows\\system32\\taskmgr.exe"
"WowOnly32"="C:\\windows\\system32\\vadrelo32.exe"

[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run]
"UserTool"="C:\\windows\\regedit.exe"
"Quiet"="C:\\windows\\system32\\winver.exe"

[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run]
"quiet"=hex:03,00,00,00,00,00,00,00,00,00,00,00

[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders]
"Startup"="C:\\vadrelo-startup"
"""

TASK = """<?xml version="1.0" encoding="UTF-16"?>
<Task version="1.2" xmlns="http://schemas.microsoft.com/windows/2004/02/mit/task">
  <Settings><Enabled>{enabled}</Enabled></Settings>
  <Actions Context="Author"><Exec><Command>{command}</Command><Arguments>{args}</Arguments></Exec></Actions>
</Task>
"""


def drive_c(prefix, *parts):
    return os.path.join(prefix, "drive_c", *parts)


def company_name(path):
    """CompanyName from a PE file's version resource, found by its UTF-16 key."""
    with open(path, "rb") as f:
        data = f.read()
    key = "CompanyName\0".encode("utf-16-le")
    at = data.find(key)
    if at < 0:
        return ""
    at += len(key)
    while at % 4:
        at += 1
    end = at
    while end + 1 < len(data) and data[end:end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le")


def automatic_services(prefix):
    """Key names of the Win32 services the registry marks as started automatically."""
    names = set()
    for path, values in winerun.reg_query_tree(prefix, SERVICES).items():
        rest = path[len(SERVICES) + 1:]
        if not rest or "\\" in rest:
            continue
        start, kind = values.get("start"), values.get("type")
        if not start or not kind or start[0] != "REG_DWORD" or kind[0] != "REG_DWORD":
            continue
        if int(start[1], 16) == 2 and int(kind[1], 16) & 0x30:
            names.add(rest.lower())
    return names


def by_name(doc, source):
    return {a["name"]: a for a in doc["autostart"] if a["source"] == source}


class AutostartUnderWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="e2e-autostart-", dir=winerun.BUILD_DIR)
        cls.win10 = cls.seed_win10()
        cls.winxp = cls.seed_winxp()
        cls.docs = {}
        for name, prefix in (("win10", cls.win10), ("winxp", cls.winxp)):
            out = os.path.join(cls.tmp, name + ".json")
            r, doc = winerun.run_offline(out, prefix=prefix, timeout=120)
            cls.docs[name] = (r, doc)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    @classmethod
    def seed_win10(cls):
        prefix = winerun.new_prefix("autostart-win10", "win64")
        winerun.wine(prefix, "winecfg", "-v", "win10")
        winerun.reg_import_text(prefix, SEED_WIN10 + autostart_cases.seed_text())
        with open(drive_c(prefix, "windows", "system32", "taskmgr.exe"), "rb") as f:
            plant(winerun.host_path(prefix, autostart_cases.NATIVE_ONLY), f.read())
        # A program only the 32-bit view has: System32 redirects to SysWOW64 there.
        shutil.copy(drive_c(prefix, "windows", "syswow64", "taskmgr.exe"), drive_c(prefix, "windows", "syswow64", "vadrelo32.exe"))
        startup = drive_c(prefix, "vadrelo-startup")
        plant(os.path.join(startup, "Wine Help.lnk"),
              binfiles.shortcut(r"C:\windows\system32\winhlp32.exe", "/x --quiet", r"C:\windows", "Help"))
        plant(os.path.join(startup, "desktop.ini"), b"[.ShellClassInfo]\r\n")
        plant(os.path.join(startup, "notes.txt"), b"read me")
        tasks = drive_c(prefix, "windows", "system32", "Tasks")
        plant(os.path.join(tasks, "Vadrelo", "Daily Check"),
              b"\xff\xfe" + TASK.format(enabled="true", command=r"C:\windows\system32\cmd.exe",
                                        args="/c exit").encode("utf-16-le"))
        plant(os.path.join(tasks, "Vadrelo", "Off"),
              TASK.replace("UTF-16", "UTF-8").format(enabled="false", command=r"%windir%\missing.exe",
                                                      args="").encode("utf-8"))
        plant(os.path.join(tasks, "Microsoft", "Windows", "Hidden"),
              b"\xff\xfe" + TASK.format(enabled="true", command="hidden.exe", args="").encode("utf-16-le"))
        return prefix

    @classmethod
    def seed_winxp(cls):
        prefix = winerun.new_prefix("autostart-winxp", "win32")
        winerun.wine(prefix, "winecfg", "-v", "winxp")
        jobs = drive_c(prefix, "windows", "Tasks")
        plant(os.path.join(jobs, "Backup.job"),
              binfiles.job(r"C:\windows\system32\xcopy.exe", "C:\\data D:\\ /s", r"C:\windows", "admin", "nightly"))
        plant(os.path.join(jobs, "Old.job"), binfiles.job(r"C:\Old\old.exe", flags=binfiles.TASK_FLAG_DISABLED))
        plant(os.path.join(jobs, "Broken.job"), b"\x01\x05" + b"\xff" * 10)
        plant(drive_c(prefix, "windows", "system32", "Tasks", "NotOnXP"),
              b"\xff\xfe" + TASK.format(enabled="true", command="x.exe", args="").encode("utf-16-le"))
        # One Run key with more values than a key's share: capped, with an entry that says so.
        flood = "".join('"Flood%04d"="C:\\nowhere\\f%04d.exe"\n' % (i, i) for i in range(FLOOD))
        winerun.reg_import_text(prefix, "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\" + RUN +
                                "]\n" + flood)
        return prefix

    def doc(self, name):
        r, doc = self.docs[name]
        self.assertEqual(r.code, 0, r.stderr.decode("utf-8", "replace"))
        self.assertIsNotNone(doc, "no document written")
        return doc

    def test_run_keys_of_both_views(self):
        doc = self.doc("win10")
        runs = [a for a in doc["autostart"] if a["source"] == "registry_run"]
        got = {(a["name"], a["location"]) for a in runs}
        self.assertIn(("NativeTool", "HKLM\\" + RUN), got)
        self.assertIn(("WowTool", "HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run"), got)
        self.assertIn(("UserTool", "HKCU\\" + RUN), got)
        self.assertNotIn("Counter", {a["name"] for a in runs})  # not text
        entries = {a["name"]: a for a in runs}
        native = entries["NativeTool"]
        self.assertEqual(native["command"], r"C:\windows\system32\taskmgr.exe /s")
        self.assertEqual(native["scope"], "machine")
        self.assertTrue(native["file_exists"])
        want = company_name(drive_c(self.win10, "windows", "system32", "taskmgr.exe"))
        self.assertNotEqual(want, "")
        self.assertEqual(native["publisher"], want)
        self.assertEqual(entries["WowTool"]["publisher"],
                         company_name(drive_c(self.win10, "windows", "syswow64", "taskmgr.exe")))
        # Each view's program is looked up where a program of that view finds it.
        self.assertIs(entries["NativeOnly32"]["file_exists"], False)
        self.assertIs(entries["WowOnly32"]["file_exists"], True)
        self.assertIs(entries["Gone"]["file_exists"], False)
        self.assertNotIn("publisher", entries["Gone"])
        self.assertEqual(entries["UserTool"]["scope"], "user")
        self.assertTrue(entries["UserTool"]["enabled"])
        self.assertIs(entries["Quiet"]["enabled"], False)  # StartupApproved, Windows 8 and later

    def publisher_of(self, windows_path):
        return company_name(winerun.host_path(self.win10, windows_path))

    def check_entry(self, entry, want):
        for field, value in want.items():
            if field == "publisher_of":
                company = self.publisher_of(value)
                self.assertEqual(entry.get("publisher"), company or None, entry)
            elif value is None:
                self.assertNotIn(field, entry)
            else:
                self.assertEqual(entry.get(field), value, entry)

    def test_seeded_cases(self):
        entries = self.doc("win10")["autostart"]
        for key, name, _, data, want in autostart_cases.ROWS:
            with self.subTest(key=key, name=name):
                location = key.replace("HKEY_LOCAL_MACHINE", "HKLM").replace("HKEY_CURRENT_USER", "HKCU")
                got = [a for a in entries if a["name"] == name and a["location"].lower() == location.lower()]
                if want is None:
                    self.assertEqual(got, [])
                    continue
                self.assertEqual(len(got), 1, got)  # one entry, also for a key both views share
                self.assertEqual(got[0]["command"], data)
                self.check_entry(got[0], want)
        services = {a["location"].rsplit("\\", 1)[-1]: a for a in entries if a["source"] == "service"}
        for name, image, _, want in autostart_cases.SERVICE_ROWS:
            with self.subTest(service=name):
                self.assertIn(name, services)
                self.assertEqual(services[name]["command"], image)
                self.check_entry(services[name], want)

    def test_startup_folder_shortcut(self):
        folder = by_name(self.doc("win10"), "startup_folder")
        self.assertEqual(set(folder), {"Wine Help", "notes"})
        link = folder["Wine Help"]
        self.assertEqual(link["command"], r"C:\windows\system32\winhlp32.exe /x --quiet")
        self.assertEqual(link["location"], STARTUP)
        self.assertEqual(link["scope"], "user")
        self.assertTrue(link["file_exists"])
        self.assertEqual(folder["notes"]["command"], STARTUP + r"\notes.txt")

    def test_seeded_tasks(self):
        tasks = by_name(self.doc("win10"), "scheduled_task")
        self.assertEqual(tasks["Daily Check"]["location"], r"\Vadrelo\Daily Check")
        self.assertEqual(tasks["Daily Check"]["command"], r"C:\windows\system32\cmd.exe /c exit")
        self.assertTrue(tasks["Daily Check"]["enabled"])
        self.assertTrue(tasks["Daily Check"]["file_exists"])
        self.assertIs(tasks["Off"]["enabled"], False)
        self.assertNotIn("Hidden", tasks)  # the top-level Microsoft folder is the system's own

    def test_automatic_services_of_wine(self):
        doc = self.doc("win10")
        services = [a for a in doc["autostart"] if a["source"] == "service"]
        prefix = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\"
        listed = {a["location"][len(prefix):].lower() for a in services}
        self.assertTrue(listed, "no automatic service listed")
        self.assertEqual(listed, automatic_services(self.win10))
        for a in services:
            with self.subTest(service=a["location"]):
                self.assertIn(a["service_start"], ("auto", "auto_delayed"))
                self.assertIsInstance(a.get("service_running"), bool)
                self.assertEqual(a["scope"], "machine")
        errors = [e for e in doc.get("errors", []) if e["section"].startswith("autostart")]
        self.assertEqual(errors, [])

    def test_flooded_run_key_is_capped_with_an_entry(self):
        doc = self.doc("winxp")
        flood = [a for a in doc["autostart"] if a["name"].startswith("Flood")]
        self.assertEqual(len(flood), RUN_KEY_SHARE)
        self.assertTrue(all(a["location"] == "HKCU\\" + RUN for a in flood), flood[:3])
        errors = [e for e in doc.get("errors", []) if e["section"].startswith("autostart")]
        self.assertEqual(errors, [{"section": "autostart.registry_run",
                                   "message": "Položek je příliš mnoho, seznam není úplný."}])

    def test_job_files_on_xp(self):
        doc = self.doc("winxp")
        tasks = by_name(doc, "scheduled_task")
        self.assertEqual(set(tasks), {"Backup", "Old", "Broken"})
        backup = tasks["Backup"]
        self.assertEqual(backup["command"], "C:\\windows\\system32\\xcopy.exe C:\\data D:\\ /s")
        self.assertTrue(backup["enabled"])
        self.assertTrue(backup["file_exists"])
        self.assertEqual(backup["location"], r"C:\windows\Tasks")
        self.assertIs(tasks["Old"]["enabled"], False)
        self.assertIs(tasks["Old"]["file_exists"], False)
        self.assertNotIn("command", tasks["Broken"])  # damaged: only its name
        self.assertNotIn("enabled", tasks["Broken"])


if __name__ == "__main__":
    unittest.main()
