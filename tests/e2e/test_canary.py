"""Personal text planted in every place the program reads must not leave it.

A Wine prefix gets one user with a diacritic in the name, a computer name, a profile under a
non-default profiles folder (long and 8.3 forms), a SID and a second profile in a list. The
places come from tests/canary/places.tsv, one line each, so a section that reads a new place
adds a line there, not code here. The offline document and the upload the reference service
receives must carry none of the planted texts, in any spelling, outside `system`; inside it,
where names stay, no profile path and no SID."""
import json
import os
import re
import shutil
import subprocess
import tempfile
import unicodedata
import unittest
import urllib.parse
from xml.sax.saxutils import escape

import binfiles
import winerun
from test_online import Service

PLACES = os.path.join(winerun.SOURCE_DIR, "tests", "canary", "places.tsv")

USER = "jnovák"
COMPUTER = "NOVAKPC"
PROFILES = "C:\\Konta"
PROFILE = PROFILES + "\\" + USER
OTHER = PROFILES + "\\petr"
SID = "S-1-5-21-1004336348-1177238915-682003330-1013"
SARKA = "C:\\Users\\Šárka"  # someone else's profile, the name starting with a letter that is encoded
WINE_USER_SID = "S-1-5-21-0-0-0-1000"  # the account Wine runs as

ROOTS = {"HKLM": "HKEY_LOCAL_MACHINE", "HKCU": "HKEY_CURRENT_USER"}
KINDS = {"reg_sz": "1", "reg_expand_sz": "2", "reg_multi_sz": "7", "reg_dword": ""}
FILES = ("dir", "file", "lnk", "lnk_cp1250", "task")

TASK = """<?xml version="1.0" encoding="UTF-16"?>
<Task version="1.2" xmlns="http://schemas.microsoft.com/windows/2004/02/mit/task">
  <Settings><Enabled>true</Enabled></Settings>
  <Actions Context="Author"><Exec><Command>{command}</Command><Arguments>{args}</Arguments></Exec></Actions>
</Task>
"""


def nfd(s):
    return unicodedata.normalize("NFD", s)


def spellings(short_profile):
    """Every planted spelling by placeholder name; {all} joins them."""
    s = {
        "user": USER,
        "user_upper": USER.upper(),
        "user_nfd": nfd(USER),
        "user_split": USER[:3] + "\x01" + USER[3:],
        "computer": COMPUTER,
        "computer_lower": COMPUTER.lower(),
        "computer_split": COMPUTER[:5] + "\x7f" + COMPUTER[5:],
        "profile": PROFILE,
        "profile_short": short_profile,
        "profile_slash": PROFILE.replace("\\", "/"),
        "profile_long": "\\\\?\\" + PROFILE,
        "profile_split": PROFILE[:6] + "\x01" + PROFILE[6:],
        "profile_nfd": nfd(PROFILE),
        "other": OTHER,
        "sid": SID,
        "sid_split": SID[:14] + "\x01" + SID[14:],
        "list": "C:\\windows;" + PROFILE + "\\bin;" + OTHER + "\\bin",
    }
    # Encoded, split by invisible characters, short, behind an administrative share; {forms}
    # joins these. The names come first: a profile path without a separator behind its name
    # takes the rest of the text along.
    path_forms = {
        "profile_share": "\\\\" + COMPUTER + "\\C$" + PROFILE[2:] + "\\x",
        "other_url": "file:///" + url_path(SARKA) + "/Documents/a.html",
        "profile_query": urllib.parse.quote(PROFILE, safe=""),
        "profile_url": "file:///" + url_path(PROFILE),
    }
    name_forms = {
        "user_url": urllib.parse.quote(USER),
        "user_short": short_profile.rpartition("\\")[2],
        "user_zwsp": USER[:3] + "\u200b" + USER[3:],
        "user_shy": USER[:3] + "\u00ad" + USER[3:],
        "user_bidi": "\u202e" + USER[:2] + "\u2066" + USER[2:] + "\u2069",
        "user_tag": USER[:4] + "\U000e0041" + USER[4:] + "\ufeff",
        "computer_zwsp": COMPUTER[:5] + "\u200b" + COMPUTER[5:],
    }
    s.update(name_forms)
    s.update(path_forms)
    paths = ("profile", "profile_short", "profile_slash", "profile_long", "profile_split", "profile_nfd", "other")
    parts = [s[k] + ("\\Desktop\\a.txt" if k in paths else "") for k in s]
    parts.append("(" + PROFILE + ")")
    parts.append(PROFILE + ".")
    s["all"] = ", ".join(parts)
    s["forms"] = ", ".join(list(name_forms.values()) + list(path_forms.values()))
    s["forms_json"] = json.dumps(s["forms"], ensure_ascii=False)[1:-1]
    s["other_profile"] = SARKA
    # Characters a table cell cannot hold.
    s.update({"cr": "\r", "lf": "\n", "tab": "\t", "nul": "\0"})
    return s


def url_path(path):
    """A Windows path as the path of a file URL, its characters percent-encoded as UTF-8."""
    return urllib.parse.quote(path.replace("\\", "/"), safe="/:")


def expand(text, values):
    return re.sub(r"\{(\w+)\}", lambda m: values[m.group(1)], text)


def read_places():
    """(kind, where, name, value, shows) of every line of the table."""
    rows = []
    with open(PLACES, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            cols = line.split("\t")
            if cols[0] == "kind":
                continue
            if len(cols) != 5 or cols[0] not in list(KINDS) + list(FILES):
                raise AssertionError("places.tsv:%d: want kind, where, name, value and shows: %r" % (number, line))
            rows.append(tuple(cols))
    return rows


def reg_string(value):
    return "\\\"".join(value.replace("\\", "\\\\").split("\""))


def reg_data(kind, data):
    if kind == "reg_dword":
        return "dword:%08x" % int(data)
    if kind == "reg_multi_sz":
        data += "\0"
    raw = (data + "\0").encode("utf-16-le")
    return "hex(%s):%s" % (KINDS[kind], ",".join("%02x" % b for b in raw))


def write_reg(path, values):
    """values: ordered (key, name, kind, data); written as regedit's UTF-16 form."""
    lines = ["Windows Registry Editor Version 5.00", ""]
    last = None
    for key, name, kind, data in values:
        root, _, rest = key.partition("\\")
        full = ROOTS[root] + "\\" + rest
        if full != last:
            lines += ["", "[%s]" % full]
            last = full
        lines.append('"%s"=%s' % (reg_string(name), reg_data(kind, data)))
    with open(path, "w", encoding="utf-16") as f:
        f.write("\r\n".join(lines) + "\r\n")


def visible(c):
    return unicodedata.category(c) not in ("Cc", "Cf") and c != "\u3164"


def normal(text):
    """The form texts are compared in: percent-encoding decoded, without control and
    invisible characters, composed, case-folded, one backslash for any run of separators."""
    t = "".join(c for c in urllib.parse.unquote(text) if visible(c))
    t = unicodedata.normalize("NFC", t).casefold()
    return re.sub(r"[\\/]+", r"\\", t)


def strings(value, top=None):
    """(top-level key, text) of every string in a decoded document."""
    if isinstance(value, dict):
        for k, v in value.items():
            yield from strings(v, k if top is None else top)
    elif isinstance(value, list):
        for v in value:
            yield from strings(v, top)
    elif isinstance(value, str):
        yield top, value


class Canary(unittest.TestCase):
    """Windows 10 on 64-bit Windows, the 32-bit program under WOW64."""
    ARCH, VERSION = "win64", "win10"

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="e2e-canary-", dir=winerun.BUILD_DIR)
        cls.prefix = winerun.new_prefix("canary-" + cls.VERSION, cls.ARCH)
        cls.env = winerun.wine_env(cls.prefix, cls.ARCH)
        cls.wine("winecfg", "-v", cls.VERSION)
        for folder in (PROFILE, OTHER, PROFILE + "\\Desktop"):
            os.makedirs(winerun.host_path(cls.prefix, folder), exist_ok=True)
        # Wine derives the 8.3 name from the long one, the same in every session.
        cls.values = spellings(cls.short_profile())
        winerun.end_prefix(cls.prefix)
        cls.rows = read_places()
        # HKLM\HARDWARE and the volatile environment live as long as the wineserver: one
        # persistent server holds the seed until the last run. The import comes first, so
        # that the service manager starts with the planted services.
        subprocess.run(["wineserver", "-p"], env=cls.env, check=True, timeout=60)
        cls.addClassCleanup(winerun.end_prefix, cls.prefix)
        cls.seed()
        cls.offline = cls.run_offline()
        cls.upload = cls.run_online()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    @classmethod
    def wine(cls, *cmd, native=False):
        loader = winerun.WINE64 if native and cls.ARCH == "win64" and os.path.exists(winerun.WINE64) else "wine"
        # Output to a file, not a pipe: the services a first Wine process starts keep its
        # handles open as long as the persistent server lives.
        with tempfile.TemporaryFile() as out:
            r = subprocess.run([loader] + list(cmd), env=cls.env, stdout=out, stderr=out, stdin=subprocess.DEVNULL,
                               timeout=120)
            out.seek(0)
            text = out.read().decode("utf-8", "replace")
        if r.returncode != 0:
            raise AssertionError("wine %s failed (%d): %s" % (" ".join(cmd), r.returncode, text))
        return text

    @classmethod
    def short_profile(cls):
        """The 8.3 name Wine gives the profile folder, from `dir /x`."""
        listing = cls.wine("cmd", "/c", "dir", "/x", PROFILES)
        for line in listing.splitlines():
            m = re.search(r"<DIR>\s+(\S+~\S+)\s", line)
            if m and m.group(1).upper().startswith(USER[:4].upper()):
                return PROFILES + "\\" + m.group(1)
        raise AssertionError("no short name of the profile in: %s" % listing)

    @classmethod
    def seed(cls):
        v = cls.values
        identity = [
            ("HKCU\\Volatile Environment", "USERNAME", "reg_sz", USER),
            ("HKCU\\Volatile Environment", "USERPROFILE", "reg_sz", PROFILE),
            ("HKLM\\SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ActiveComputerName", "ComputerName", "reg_sz",
             COMPUTER),
            ("HKLM\\SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName", "ComputerName", "reg_sz",
             COMPUTER),
            ("HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList", "ProfilesDirectory",
             "reg_expand_sz", "%SystemDrive%\\Konta"),
            ("HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\" + WINE_USER_SID,
             "ProfileImagePath", "reg_sz", PROFILE),
        ]
        values = list(identity)
        for kind, where, name, value, _ in cls.rows:
            if kind in KINDS:
                values.append((expand(where, v), expand(name, v), kind, expand(value, v)))
            else:
                cls.plant(kind, expand(where, v), expand(name, v), expand(value, v))
        reg = os.path.join(cls.tmp, "seed.reg")
        write_reg(reg, values)
        cls.wine("reg", "import", winerun.to_windows_path(reg), native=True)

    @classmethod
    def plant(cls, kind, where, name, value):
        path = winerun.host_path(cls.prefix, where)
        if kind == "dir":
            os.makedirs(path, exist_ok=True)
            return
        if kind == "file":
            data = value.encode("utf-8")
        elif kind == "lnk":
            data = binfiles.shortcut(value, name, "", name)
        elif kind == "lnk_cp1250":
            data = binfiles.shortcut(value, ansi_only="cp1250")
        else:
            data = TASK.format(command=escape(value), args=escape(name)).encode("utf-16")
        winerun.plant(path, data)

    @classmethod
    def run_offline(cls):
        out = os.path.join(cls.tmp, "offline.json")
        r, doc = winerun.run_offline(out, prefix=cls.prefix, timeout=300)
        if r.code != 0 or doc is None:
            raise AssertionError("offline run failed (%d): %r" % (r.code, r.stderr))
        return doc

    @classmethod
    def run_online(cls):
        kept = os.path.join(cls.tmp, "uploads")
        os.makedirs(kept)
        svc = Service("--keep-uploads", kept)
        try:
            r = winerun.run_agent(["-server", svc.url, "-lang", "cs", "-no-browser"], prefix=cls.prefix, timeout=300)
            if r.code != 0:
                raise AssertionError("online run failed (%d): %r %r" % (r.code, r.stdout[-2000:], r.stderr))
        finally:
            svc.stop()
        files = os.listdir(kept)
        if len(files) != 1:
            raise AssertionError("want one upload, the service kept %r" % files)
        with open(os.path.join(kept, files[0]), encoding="utf-8") as f:
            return json.load(f)

    def path_needles(self):
        """Profile folders without their drive, which a partial replacement may leave, and
        the machine's part of the SID."""
        v = self.values
        return [v["profile"][3:], v["profile_short"][3:], v["other"][3:], SARKA[3:]] + SID.split("-")[4:7]

    def documents(self):
        return (("offline", self.offline), ("upload", self.upload))

    def test_no_planted_text_outside_system(self):
        needles = [self.values["user"], self.values["computer"], self.values["user_short"]] + self.path_needles()
        for name, doc in self.documents():
            for top, text in strings(doc):
                if top == "system":
                    continue
                for needle in needles:
                    with self.subTest(document=name, key=top, needle=needle):
                        self.assertNotIn(normal(needle), normal(text), text)

    def test_no_profile_path_or_sid_inside_system(self):
        needles = self.path_needles()
        for name, doc in self.documents():
            for top, text in strings(doc.get("system", {}), "system"):
                for needle in needles:
                    with self.subTest(document=name, needle=needle):
                        self.assertNotIn(normal(needle), normal(text), text)

    def test_planted_text_reached_the_document(self):
        """Guards the two tests above against a seed that never arrived."""
        shown = {row[4] for row in self.rows if row[4] != "-"}
        for name, doc in self.documents():
            for section in sorted(shown):
                with self.subTest(document=name, section=section):
                    texts = [t for top, t in strings(doc) if top == section]
                    signs = (["%USERPROFILE%", normal(USER)] if section == "system"
                             else ["%USERPROFILE%", "%USERNAME%", "%COMPUTERNAME%"])
                    self.assertTrue(any(s in normal(t) or s in t for t in texts for s in signs),
                                    "%s: %s" % (section, texts[:20]))


class CanaryXP(Canary):
    """Windows XP in a 32-bit prefix, where other places hold the same data."""
    ARCH, VERSION = "win32", "winxp"


if __name__ == "__main__":
    unittest.main()
