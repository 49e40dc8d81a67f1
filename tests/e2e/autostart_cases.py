"""The autostart seeding table of the Windows 10 prefix: one row per registry value planted,
with what the document must show for it. test_autostart.py imports the rows and checks each.

A row: (key, value name, type, data, want), where key is a full registry path in the native
view and type "sz" or "expand_sz"; want maps the entry's fields to their expected values,
with "publisher_of" naming a file (a Windows path) whose version resource gives the
publisher, and None for a field that must be absent. want None: no entry at all.

RunOnce has no row: Wine's own start runs RunOnce values (both views) and deletes them
before the program could read them; the native tests cover that source."""

HKLM_RUN = r"HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Run"
HKLM_POLICY_RUN = r"HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Policies\Explorer\Run"
HKLM_WINLOGON = r"HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Winlogon"
HKCU_WINLOGON = r"HKEY_CURRENT_USER\Software\Microsoft\Windows NT\CurrentVersion\Winlogon"
SERVICES = r"HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services"

# A 64-bit program only in the native Program Files (a copy of the native taskmgr.exe).
NATIVE_ONLY = r"C:\Program Files\Vadrelo64\tool64.exe"
TASKMGR = r"C:\windows\system32\taskmgr.exe"
SHELL32 = r"C:\windows\system32\shell32.dll"

ROWS = [
    # Policy Run: shared by both views, listed once.
    (HKLM_POLICY_RUN, "PolicyTool", "sz", TASKMGR,
     {"source": "registry_run", "location": r"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Policies\Explorer\Run",
      "file_exists": True, "publisher_of": TASKMGR}),
    # Variable expansion, and %ProgramFiles% of a native entry naming the native folder.
    (HKLM_RUN, "Expanded", "expand_sz", r"%SystemRoot%\system32\taskmgr.exe",
     {"file_exists": True, "publisher_of": TASKMGR}),
    (HKLM_RUN, "Native64", "expand_sz", r"%ProgramFiles%\Vadrelo64\tool64.exe -tray",
     {"file_exists": True, "publisher_of": NATIVE_ONLY}),
    # Launchers: what they start is judged.
    (HKLM_RUN, "Rundll", "sz", r"rundll32.exe C:\windows\system32\shell32.dll,Control_RunDLL",
     {"file_exists": True, "publisher_of": SHELL32}),
    (HKLM_RUN, "Wrapped", "sz", r'cmd.exe /c start "" "C:\nowhere\hidden.exe"',
     {"file_exists": False, "publisher": None}),
    (HKLM_RUN, "CommaList", "sz", r"C:\windows\explorer.exe,C:\nowhere\evil.exe",
     {"file_exists": False, "publisher": None}),
    (HKLM_RUN, "Rooted", "sz", r"\windows\system32\taskmgr.exe",
     {"file_exists": True, "publisher_of": TASKMGR}),
    # Winlogon: the defaults in other spellings pass, a payload behind them is judged.
    (HKLM_WINLOGON, "Shell", "sz", r"explorer.exe,C:\nowhere\shell-extra.exe",
     {"source": "winlogon", "scope": "machine", "location": r"HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Winlogon",
      "file_exists": False}),
    (HKLM_WINLOGON, "Userinit", "expand_sz", r"%SystemRoot%\system32\USERINIT.EXE,", None),
    (HKCU_WINLOGON, "Shell", "sz", r"C:\windows\regedit.exe",
     {"source": "winlogon", "scope": "user", "file_exists": True, "publisher_of": r"C:\windows\regedit.exe"}),
]

# Services: (key name, ImagePath, ServiceDll of Parameters or None, want). Each is an
# automatic own-process or shared service; the programs do not start as services, so Wine's
# service manager gives up on them at once.
SERVICE_ROWS = [
    ("VadreloKernelPath", r"\SystemRoot\System32\drivers\etc\hosts", None, {"file_exists": True}),
    ("VadreloQuestion", r"\??\C:\windows\system32\drivers\etc\services", None, {"file_exists": True}),
    ("VadreloShared", r"%SystemRoot%\System32\SVCHOST.EXE -k vadrelo", r"%SystemRoot%\system32\shell32.dll",
     {"file_exists": True, "publisher_of": SHELL32}),
    ("VadreloGone", r'"C:\Program Files\Gone\svc.exe" -service', None, {"file_exists": False, "publisher": None}),
]


def _reg_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def _reg_data(kind, text):
    if kind == "sz":
        return _reg_string(text)
    data = (text + "\0").encode("utf-16-le")
    return "hex(2):" + ",".join("%02x" % b for b in data)


def seed_text():
    """The rows as the body of a .reg file (after its header)."""
    keys = {}
    for key, name, kind, data, _ in ROWS:
        keys.setdefault(key, []).append('"%s"=%s' % (name, _reg_data(kind, data)))
    for name, image, dll, _ in SERVICE_ROWS:
        key = SERVICES + "\\" + name
        keys.setdefault(key, []).extend(['"Start"=dword:00000002', '"Type"=dword:00000010' if not dll else
                                         '"Type"=dword:00000020', '"ImagePath"=%s' % _reg_data("expand_sz", image)])
        if dll:
            keys.setdefault(key + "\\Parameters", []).append('"ServiceDll"=%s' % _reg_data("expand_sz", dll))
    return "".join("\n[%s]\n%s\n" % (k, "\n".join(v)) for k, v in keys.items())
