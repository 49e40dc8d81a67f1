"""The security section of the offline document under Wine.

Prefixes: a 64-bit one set to Windows 10 (the agent under WOW64), a 32-bit one set to
Windows XP, and a 64-bit one set to a server version. Each is seeded with firewall, UAC,
remote desktop, proxy, Defender and Windows Update values, a hosts file and browser
profiles, and the agent runs once per prefix. Wine has no Security Center namespace, so
the antivirus list fails on a workstation and is not reported on a server."""
import datetime
import json
import os
import shutil
import struct
import tempfile
import unittest

import winerun
from winerun import host_path, plant

SHELL_FOLDERS = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders"
AV_ERROR = "Seznam antivirových programů nelze zjistit: WMI ConnectServer: 0x8004100E"

ALPHA = "aaaabbbbccccddddeeeeffffgggghhhh"  # enabled, two version folders
BETA = "bbbbccccddddeeeeffffgggghhhhiiii"  # disabled in Default, enabled in Profile 1, name from a message
COMPONENT = "ccccddddeeeeffffgggghhhhiiiijjjj"  # location 5: part of the browser
PDF_VIEWER = "mhjfbmdgcfjbbpaeojofohoefgiehjai"  # built into Chromium browsers


def filetime(when):
    epoch = datetime.datetime(1601, 1, 1, tzinfo=datetime.timezone.utc)
    ticks = int((when - epoch).total_seconds() * 10_000_000)
    return ",".join("%02x" % b for b in struct.pack("<Q", ticks))


def seed_reg(version, now):
    """The registry seed: HKLM in the native view, HKCU for the proxy."""
    xp = version == "winxp"
    lines = ["Windows Registry Editor Version 5.00", ""]

    def key(path, *values):
        lines.append("[%s]" % path)
        lines.extend(values)
        lines.append("")

    fw = r"HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services\SharedAccess\Parameters\FirewallPolicy"
    policy = r"HKEY_LOCAL_MACHINE\SOFTWARE\Policies\Microsoft\WindowsFirewall"
    if xp:
        # Group policy over the local settings, under XP's names; the newer profile names
        # are not XP's and change nothing.
        key(fw + r"\DomainProfile", '"EnableFirewall"=dword:00000001')
        key(fw + r"\StandardProfile", '"EnableFirewall"=dword:00000000')
        key(policy + r"\DomainProfile", '"EnableFirewall"=dword:00000000')
        key(policy + r"\StandardProfile", '"EnableFirewall"=dword:00000001')
        key(policy + r"\PrivateProfile", '"EnableFirewall"=dword:00000000')
        key(policy + r"\PublicProfile", '"EnableFirewall"=dword:00000000')
        key(r"HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Terminal Server", '"fDenyTSConnections"=dword:00000001')
        key(r"HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Internet Settings",
            '"ProxyEnable"=hex:00,00,00,00', '"AutoConfigURL"=""')
        key(r"HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\WindowsUpdate\Auto Update",
            '"AUOptions"=dword:00000003')
        key(r"HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\WindowsUpdate\Auto Update\Results\Install",
            '"LastSuccessTime"="2024-03-05 07:08:09"')
        return "\r\n".join(lines) + "\r\n"

    # Each profile's own policy wins over its local setting; the private one's policy comes
    # before the legacy name.
    key(policy + r"\DomainProfile", '"EnableFirewall"=dword:00000001')
    key(policy + r"\PrivateProfile", '"EnableFirewall"=dword:00000000')
    key(policy + r"\StandardProfile", '"EnableFirewall"=dword:00000001')
    key(policy + r"\PublicProfile", '"EnableFirewall"=dword:00000000')
    key(fw + r"\DomainProfile", '"EnableFirewall"=dword:00000000')
    key(fw + r"\StandardProfile", '"EnableFirewall"=dword:00000001')
    key(fw + r"\PublicProfile", '"EnableFirewall"=dword:00000001')
    key(r"HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Policies\System", '"EnableLUA"=dword:00000000')
    key(r"HKEY_LOCAL_MACHINE\SOFTWARE\Policies\Microsoft\Windows NT\Terminal Services", '"fDenyTSConnections"=dword:00000000')
    key(r"HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Terminal Server", '"fDenyTSConnections"=dword:00000001')
    key(r"HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Internet Settings",
        '"ProxyEnable"=dword:00000000', '"AutoConfigURL"="http://wpad.example.cz/proxy.pac"')
    # Defender: real-time protection on; the newest signature time lies in the future and
    # is passed over for the next one.
    key(r"HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services\WinDefend", '"Start"=dword:00000003')
    key(r"HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows Defender\Real-Time Protection",
        '"DisableRealtimeMonitoring"=dword:00000000')
    key(r"HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows Defender\Signature Updates",
        '"AVSignatureVersion"=" 1.403.1234.0 "',
        '"SignaturesLastUpdated"=hex:%s' % filetime(now + datetime.timedelta(days=30)),
        '"AVSignatureApplied"=hex:%s' % filetime(now - datetime.timedelta(days=3, hours=1)))
    # Updates: automatic by default on 10, but the service is disabled.
    key(r"HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services\wuauserv", '"Start"=dword:00000004')
    au = r"HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\WindowsUpdate\Auto Update"
    key(au + r"\Results\Install", '"LastSuccessTime"="2024-03-05 07:08:09"')
    key(au + r"\Results\Detect", '"LastSuccessTime"=" 2024-03-06 08:00:00 "')
    key(au + r"\RebootRequired")
    return "\r\n".join(lines) + "\r\n"


HOSTS = (
    "# Copyright (c) Microsoft Corp.\n"
    "#\n"
    "127.0.0.1       localhost\n"
    "::1             localhost   # IPv6\n"
    "127.0.0.1 LOCALHOST localhost\n"
    "\n"
    "0.0.0.0 ads.example.com\n"
    "192.168.7.20\tnas nas.local # the disk at home\n"
    "10.0.0.1\n"
    "   # 1.2.3.4 commented.example\n"
)

# A block list of the size many users install: past the few MiB a whole-file read allows.
BLOCKED = 200000
BLOCK_LIST = "".join("0.0.0.0 ads%d.tracker.example.com\n" % i for i in range(BLOCKED))

CHROME_PREFERENCES = {
    "Default": {"extensions": {"settings": {
        ALPHA: {"state": 1, "location": 1},
        BETA: {"state": 1, "disable_reasons": [1]},
        COMPONENT: {"state": 1, "location": 5},
    }}},
    "Profile 1": {"extensions": {"settings": {BETA: {"state": 1, "disable_reasons": []}}}},
}

FIREFOX_ADDONS = {"schemaVersion": 35, "addons": [
    {"id": "blocker@vadrelo.example", "type": "extension", "location": "app-profile", "version": "3.2",
     "active": True, "userDisabled": False, "defaultLocale": {"name": " Vadrelo Blocker "}},
    {"id": "notes@vadrelo.example", "type": "extension", "location": "app-profile", "version": "1.0",
     "active": True, "userDisabled": True, "defaultLocale": {"name": "Vadrelo Notes"}},
    {"id": "dark@vadrelo.example", "type": "theme", "location": "app-profile", "version": "1",
     "active": True, "userDisabled": False, "defaultLocale": {"name": "Dark"}},
    {"id": "screenshots@mozilla.org", "type": "extension", "location": "app-system-defaults", "version": "39",
     "active": True, "userDisabled": False, "defaultLocale": {"name": "Screenshots"}},
]}

# What the document must list: (browser, id) -> (name, version, enabled).
EXTENSIONS = {
    ("chrome", ALPHA): ("Alpha Blocker", "1.10.0", True),
    ("chrome", BETA): ("Beta Notes", "2.1", True),
    ("firefox", "blocker@vadrelo.example"): ("Vadrelo Blocker", "3.2", True),
    ("firefox", "notes@vadrelo.example"): ("Vadrelo Notes", "1.0", False),
}


def shell_folder(prefix, name):
    """A folder of the user as Wine keeps it (Wine rewrites these values itself)."""
    folder = winerun.reg_value(prefix, SHELL_FOLDERS, name)
    if not folder:
        raise AssertionError("no %s in %s" % (name, SHELL_FOLDERS))
    return folder


def plant_browsers(prefix):
    user_data = host_path(prefix, shell_folder(prefix, "Local AppData") + r"\Google\Chrome\User Data")
    for profile, prefs in CHROME_PREFERENCES.items():
        plant(os.path.join(user_data, profile, "Preferences"), b"\xef\xbb\xbf" + json.dumps(prefs).encode())
    default = os.path.join(user_data, "Default", "Extensions")
    plant(os.path.join(default, ALPHA, "1.9.2_0", "manifest.json"), json.dumps({"name": "Alpha Old"}).encode())
    plant(os.path.join(default, ALPHA, "1.10.0_0", "manifest.json"), json.dumps({"name": " Alpha Blocker "}).encode())
    for profile in ("Default", "Profile 1"):
        beta = os.path.join(user_data, profile, "Extensions", BETA, "2.1_0")
        plant(os.path.join(beta, "manifest.json"),
              json.dumps({"name": "__MSG_appName__", "version": "2.1", "default_locale": "de"}).encode())
        plant(os.path.join(beta, "_locales", "en", "messages.json"),
              json.dumps({"APPNAME": {"message": " Beta Notes "}}).encode())
    for skipped in (COMPONENT, PDF_VIEWER):
        plant(os.path.join(default, skipped, "1.0_0", "manifest.json"), json.dumps({"name": "Built in"}).encode())
    firefox = host_path(prefix, shell_folder(prefix, "AppData") + r"\Mozilla\Firefox\Profiles\k3x9.default-release")
    plant(os.path.join(firefox, "extensions.json"), json.dumps(FIREFOX_ADDONS).encode())


class SecurityUnderWine(unittest.TestCase):
    RUNS = (("win10", "win64", "win10"), ("winxp", "win32", "winxp"), ("server", "win64", "win2008r2"))

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="e2e-security-", dir=winerun.BUILD_DIR)
        cls.now = datetime.datetime.now(datetime.timezone.utc)
        cls.runs = {}
        for name, arch, version in cls.RUNS:
            prefix = winerun.new_prefix("security-" + name, arch)
            winerun.wine(prefix, "winecfg", "-v", version)
            winerun.reg_import_text(prefix, seed_reg(version, cls.now))
            if version == "winxp":
                hosts = HOSTS.replace("\n", "\r\n").encode("utf-16")
            elif name == "win10":
                hosts = (HOSTS + BLOCK_LIST).encode()
            else:
                hosts = HOSTS.encode()
            plant(host_path(prefix, r"C:\windows\system32\drivers\etc\hosts"), hosts)
            plant_browsers(prefix)
            out = os.path.join(cls.tmp, name + ".json")
            r, doc = winerun.run_offline(out, prefix=prefix, timeout=180)
            cls.runs[name] = (r, doc)
            winerun.end_prefix(prefix)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def run_of(self, name):
        r, doc = self.runs[name]
        self.assertEqual(r.code, 0, r.stderr.decode("utf-8", "replace"))
        self.assertIsNotNone(doc, "no document written")
        errors = [(e["section"], e["message"]) for e in doc.get("errors", []) if e["section"].startswith("security")]
        return doc, doc["security"], errors

    def test_windows_10_branch(self):
        doc, s, errors = self.run_of("win10")
        self.assertEqual(doc["system"]["os"]["family"], "10")
        self.assertEqual(s["firewall"], {"domain_enabled": True, "private_enabled": False, "public_enabled": False})
        self.assertIs(s["uac_enabled"], False)
        self.assertIs(s["remote_desktop_enabled"], True)
        self.assertIs(s["proxy_enabled"], True)
        self.assertEqual(s["hosts_file_custom_entries"], 2 + BLOCKED)
        self.assertEqual(s["defender"], {"present": True, "realtime_enabled": True,
                                         "signature_version": "1.403.1234.0", "signature_age_days": 3})
        self.assertEqual(s["windows_update"], {"auto_update": "disabled", "last_install": "2024-03-05T07:08:09Z",
                                               "last_check": "2024-03-06T08:00:00Z", "pending_reboot": True})
        # Wine lacks the Security Center: the error, and Defender stands in for the list.
        self.assertEqual(errors, [("security.antivirus", AV_ERROR)])
        self.assertNotIn("security_center", s)
        name = "Microsoft Defender Antivirus" if doc["system"]["os"]["build"] >= 19041 else "Windows Defender"
        self.assertEqual(s["antivirus"], [{"name": name, "enabled": True}])

    def test_windows_xp_branch(self):
        doc, s, errors = self.run_of("winxp")
        self.assertEqual(doc["system"]["os"]["family"], "xp")
        # The policy under XP's names decides; XP has no public profile.
        self.assertEqual(s["firewall"], {"domain_enabled": False, "private_enabled": True})
        self.assertNotIn("uac_enabled", s)
        self.assertIs(s["remote_desktop_enabled"], False)
        self.assertIs(s["proxy_enabled"], False)
        self.assertEqual(s["hosts_file_custom_entries"], 2)  # UTF-16 with a byte-order mark
        self.assertEqual(s["defender"], {"present": False})
        self.assertEqual(s["antivirus"], [])
        wu = s["windows_update"]
        self.assertEqual((wu["auto_update"], wu["last_install"], wu["pending_reboot"]),
                         ("notify", "2024-03-05T07:08:09Z", False))
        # Whatever the update agent answers, XP gets no entry for missing times.
        self.assertEqual(errors, [("security.antivirus", AV_ERROR)])

    def test_server_reports_no_antivirus_error(self):
        doc, s, errors = self.run_of("server")
        self.assertEqual(doc["system"]["os"]["family"], "server")
        self.assertEqual(errors, [])
        # Defender stands in from Windows 8 on only.
        major, minor = (int(n) for n in doc["system"]["os"]["version"].split(".")[:2])
        self.assertEqual(s["antivirus"] != [], (major, minor) >= (6, 2), s["antivirus"])

    def test_browser_extensions(self):
        for name in ("win10", "winxp"):
            with self.subTest(prefix=name):
                _, s, _ = self.run_of(name)
                got = {(e["browser"], e["id"]): (e.get("name", ""), e.get("version", ""), e.get("enabled"))
                       for e in s["browser_extensions"] if e["browser"] in ("chrome", "firefox")}
                self.assertEqual(got, EXTENSIONS)
                listed = [(e["browser"], e["id"]) for e in s["browser_extensions"]]
                self.assertEqual(len(listed), len(set(listed)), listed)


if __name__ == "__main__":
    unittest.main()
