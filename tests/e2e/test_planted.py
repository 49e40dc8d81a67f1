"""Libraries planted beside the real program under Wine: a DLL of the same name as one the program
imports or loads at run time, in the program's folder, is never loaded in place of the system's."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import winerun
from test_online import Service, make_server_cert

sys.path.insert(0, os.path.join(winerun.SOURCE_DIR, "tools", "importcheck"))
import importcheck  # noqa: E402

MARKER = os.environ.get("VADRELO_MARKER_DLL") or os.path.join(winerun.BUILD_DIR, "tests", "marker.dll")
OBJDUMP = shutil.which("i686-w64-mingw32-objdump") or "i686-w64-mingw32-objdump"
WINE_DLLS = "/usr/lib/i386-linux-gnu/wine/i386-windows"


def bound_at_start(exe):
    """The DLLs bound when the program starts: ntdll, its static imports and, transitively,
    what those import. The import check keeps the static imports to DLLs Windows binds from
    the system directory (KnownDLLs); Wine has no
    KnownDLLs and would bind them through the program's folder, so they stay builtin. Every
    other name gets a native-first override, as Windows' search order for a library loaded
    by name would have it."""
    names, todo = {"ntdll"}, [exe]
    while todo:
        for dll in importcheck.read_imports(OBJDUMP, todo.pop()):
            base = dll.lower()[:-len(".dll")]
            builtin = os.path.join(WINE_DLLS, base + ".dll")
            if base not in names:
                names.add(base)
                if os.path.exists(builtin):
                    todo.append(builtin)
    return names


def loaded_names(exe):
    """Every DLL the program imports statically or names in its data (the procedure table's
    UTF-16 names, delay imports and the libraries' own run-time loads), lower case."""
    names = {dll.lower() for dll in importcheck.read_imports(OBJDUMP, exe)}
    with open(exe, "rb") as f:
        data = f.read()
    found = [m.group().decode() for m in re.finditer(rb"[A-Za-z0-9_]{2,}\.[dD][lL][lL]", data)]
    found += [m.group().decode("utf-16-le")
              for m in re.finditer(rb"(?:[A-Za-z0-9_]\x00){2,}\.\x00[dD]\x00[lL]\x00[lL]\x00", data)]
    for text in found:
        # A match may begin inside the string before it ("e" + "ws2_32.dll"): the name is the
        # longest tail that is a DLL of the system.
        text = text.lower()
        tails = [text[i:] for i in range(len(text) - 4) if os.path.exists(os.path.join(WINE_DLLS, text[i:]))]
        names.add(tails[0] if tails else text)  # Wine lacks some (wscapi.dll)
    return sorted(names)


class PlantedLibraries(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.names = loaded_names(winerun.AGENT)
        cls.prefix = winerun.new_prefix("planted")
        cls.folder = os.path.join(cls.prefix, "drive_c", "Downloads")
        os.makedirs(cls.folder, exist_ok=True)
        cls.exe = os.path.join(cls.folder, "vadrelo-agent.exe")
        shutil.copy(winerun.AGENT, cls.exe)
        for name in cls.names:
            shutil.copy(MARKER, os.path.join(cls.folder, name))
        overrides = ["mscoree=d", "mshtml=d", "winemenubuilder.exe=d"]
        # shell32 as well: a KnownDLL, which Windows binds from the system directory whoever
        # names it, and Wine's setupapi delay-loads it by name as soon as it is loaded. The
        # program's own loads of it take the full path, as those of the libraries planted here.
        system = bound_at_start(winerun.AGENT) | {"shell32"}
        for name in cls.names:
            base = name[:-len(".dll")]
            overrides.append(base + ("=b" if base in system else "=n,b"))
        cls.env = {"WINEDLLOVERRIDES": ";".join(overrides)}

    def assertNoneLoaded(self):
        traces = sorted(n for n in os.listdir(self.folder) if n.endswith(".loaded"))
        self.assertEqual(traces, [], "planted DLLs were loaded")

    def test_names_cover_the_run_time_libraries(self):
        for name in ("ws2_32.dll", "crypt32.dll", "setupapi.dll", "ole32.dll", "version.dll", "iphlpapi.dll"):
            self.assertIn(name, self.names)
        # The run-time-loaded ones are planted native-first.
        for name in ("ws2_32", "crypt32", "setupapi", "cfgmgr32", "ole32", "oleaut32", "tbs", "wscapi"):
            self.assertIn(name + "=n,b", self.env["WINEDLLOVERRIDES"])

    def test_marker_leaves_a_trace_when_loaded(self):
        probe = os.path.join(self.folder, "probe", "marker.dll")
        os.makedirs(os.path.dirname(probe), exist_ok=True)
        shutil.copy(MARKER, probe)
        winerun.wine(self.prefix, "regsvr32", "/s", "C:\\Downloads\\probe\\marker.dll", check=False)
        self.assertTrue(os.path.exists(probe + ".loaded"), "the marker DLL leaves no trace, so the test shows nothing")

    def test_offline_run(self):
        r = winerun.run_exe(self.exe, ["-offline", "-out", "C:\\Downloads\\diag.json"], prefix=self.prefix,
                            env=self.env, timeout=180)
        self.assertEqual(r.code, 0, r)
        self.assertTrue(os.path.exists(os.path.join(self.folder, "diag.json")), r)
        self.assertNoneLoaded()

    def test_online_run_over_https(self):
        tmp = tempfile.mkdtemp(prefix="planted-tls-", dir=winerun.BUILD_DIR)
        self.addCleanup(shutil.rmtree, tmp, True)
        _, cert, key = make_server_cert(tmp, "localhost")
        svc = Service("--tls-cert", cert, "--tls-key", key)
        self.addCleanup(svc.stop)
        url = svc.url.replace("127.0.0.1", "localhost")
        r = winerun.run_exe(self.exe, ["-server", url, "-lang", "cs", "-no-browser"], prefix=self.prefix,
                            env=self.env, timeout=180)
        # Sockets and the machine's certificate store were used (the server's authority is unknown).
        self.assertEqual(r.code, 1, r)
        self.assertIn("certificate signed by unknown authority", (r.stdout + r.stderr).decode("utf-8", "replace"), r)
        self.assertNoneLoaded()


if __name__ == "__main__":
    unittest.main()
