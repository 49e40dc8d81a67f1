"""Runs the Windows build under Wine for the end-to-end tests.

Prefixes live under the win32 build tree: one base prefix per architecture, made once by
the ctest fixtures, and private copies for tests that change the registry or the Windows
version. Wine is kept quiet and offline (no Mono or Gecko installers, no debug output).

Used as a module by tests/e2e/test_*.py and as a command by ctest:
  winerun.py mkprefix win64|win32
  winerun.py contract win64|win32 EXE [ARGS...]   (private prefix seeded with testdata/contract/*.reg;
                                                   fails unless every round of the GoogleTest program passed)
"""
import collections
import json
import os
import pty
import re
import select
import shutil
import subprocess
import sys
import threading
import time

SOURCE_DIR = os.environ.get("VADRELO_SOURCE_DIR") or os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD_DIR = os.environ.get("VADRELO_WIN32_BUILD") or os.path.join(SOURCE_DIR, "build", "win32")
AGENT = os.environ.get("VADRELO_AGENT_EXE") or os.path.join(BUILD_DIR, "agent", "cmd", "vadrelo-agent", "vadrelo-agent.exe")
PREFIX_ROOT = os.path.join(BUILD_DIR, "wine")

Result = collections.namedtuple("Result", "stdout stderr code")

# Wine's own diagnostics (ntdll and the loader write them whatever WINEDEBUG says), such as
# "wine: Read access denied for device ..." when a program asks for the label of Z:. Each is
# one write of a whole line, and the program may be halfway through a line of its own then.
_WINE_NOISE = re.compile(rb"wine: [^\n]*\n")


# What Wine writes when a program dies of an unhandled exception (a page fault, an illegal
# instruction, a stack overflow, ...), whatever the exit code then says.
_CRASH = re.compile(rb"wine: Unhandled [^\n]*")


def crashed(data):
    """The line in which Wine reported an unhandled exception of the program, or None."""
    m = _CRASH.search(data or b"")
    return m.group(0).decode("utf-8", "replace") if m else None


def strip_wine_noise(data):
    """Standard error as the program wrote it, without the lines Wine itself added."""
    return _WINE_NOISE.sub(b"", data) if data else data


# No Mono or Gecko installers, no menu entries, and no debugger: on an unhandled exception Wine
# starts winedbg, which can hang until the test's time limit (a fault inside the heap) and
# keeps the run from ending with the fault as its exit code.
DLL_OVERRIDES = "mscoree=d;mshtml=d;winemenubuilder.exe=d;winedbg.exe=d"
_NO_DEBUGGER = "winedbg.exe=d"


def wine_env(prefix, arch="win64", extra=None):
    env = dict(os.environ)
    for key in ("DISPLAY", "WAYLAND_DISPLAY"):
        env.pop(key, None)
    env.update({
        "WINEPREFIX": prefix,
        "WINEARCH": arch,
        "WINEDEBUG": "-all",
        "WINEDLLOVERRIDES": DLL_OVERRIDES,
        "LANG": env.get("VADRELO_WINE_LANG", "C.UTF-8"),
    })
    env.pop("LC_ALL", None)
    if extra:
        env.update(extra)
    # A test that sets overrides of its own still gets a crash as a plain failure.
    overrides = env.get("WINEDLLOVERRIDES", "")
    if _NO_DEBUGGER not in overrides.split(";"):
        env["WINEDLLOVERRIDES"] = overrides + (";" if overrides else "") + _NO_DEBUGGER
    return env


def _arch_of(prefix):
    try:
        with open(os.path.join(prefix, ".vadrelo-arch")) as f:
            return f.read().strip()
    except OSError:
        return "win64"


def base_prefix(arch="win64"):
    """The shared prefix of an architecture; tests must not change it."""
    prefix = os.path.join(PREFIX_ROOT, arch)
    if not os.path.exists(os.path.join(prefix, ".vadrelo-ready")):
        make_prefix(prefix, arch)
    return prefix


def make_prefix(prefix, arch):
    if os.path.exists(prefix):
        shutil.rmtree(prefix)
    os.makedirs(os.path.dirname(prefix), exist_ok=True)
    env = wine_env(prefix, arch)
    subprocess.run(["wineboot", "-i"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   stdin=subprocess.DEVNULL, timeout=300, check=True)
    subprocess.run(["wineserver", "-w"], env=env, timeout=120, check=False)
    with open(os.path.join(prefix, ".vadrelo-arch"), "w") as f:
        f.write(arch)
    _no_debugger(prefix, arch)
    open(os.path.join(prefix, ".vadrelo-ready"), "w").close()


_AEDEBUG = r"HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug"


def _no_debugger(prefix, arch):
    """An empty debugger command in both registry views, for what runs in the prefix without
    wine_env's overrides: Wine then fails to start one and ends the faulting process."""
    for view in (["/reg:64", "/reg:32"] if arch == "win64" else [None]):
        wine(prefix, "reg", "add", _AEDEBUG, "/v", "Debugger", "/t", "REG_SZ", "/d", "", "/f",
             *([view] if view else []), native=True)


def _link_unless_gone(src, dst):
    try:
        os.link(src, dst)
    except FileNotFoundError:
        pass


def new_prefix(name, arch="win64"):
    """A private copy of the base prefix that a test may change (registry, Windows version, files).

    Files are hard links to the base, except the registry hives, which wineserver rewrites;
    a test that changes an existing file in drive_c must replace it, not write into it."""
    base = base_prefix(arch)
    prefix = os.path.join(PREFIX_ROOT, "private", "%s-%s" % (name, arch))
    if os.path.exists(prefix):
        subprocess.run(["wineserver", "-k"], env=wine_env(prefix, arch), timeout=60, check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(prefix)
    os.makedirs(os.path.dirname(prefix), exist_ok=True)
    # Tests run in the base prefix too, so its wineserver may be saving a hive (reg*.tmp, then a
    # rename) while this copies: temporary files are no part of the prefix, and a file that
    # vanishes mid-copy was one of them.
    shutil.copytree(base, prefix, symlinks=True, copy_function=_link_unless_gone,
                    ignore=shutil.ignore_patterns("*.tmp"))
    for entry in os.listdir(prefix):
        if entry.endswith(".reg"):
            path = os.path.join(prefix, entry)
            os.unlink(path)
            shutil.copy2(os.path.join(base, entry), path)
    return prefix


WINE64 = "/usr/lib/wine/wine64"


def wine(prefix, *cmd, env=None, timeout=120, check=True, native=False):
    """Runs a Wine command (reg, winecfg, ...) in a prefix and waits until the prefix is idle.

    Debian's `wine` prefers the 32-bit loader, so in a 64-bit prefix a system tool runs as
    its 32-bit twin (registry writes land under WOW6432Node); native=True runs the 64-bit one."""
    arch = _arch_of(prefix)
    e = wine_env(prefix, arch, env)
    loader = WINE64 if native and arch == "win64" and os.path.exists(WINE64) else "wine"
    r = subprocess.run([loader] + list(cmd), env=e, capture_output=True, stdin=subprocess.DEVNULL, timeout=timeout)
    subprocess.run(["wineserver", "-w"], env=e, timeout=timeout, check=False)
    if check and r.returncode != 0:
        raise RuntimeError("wine %s failed (%d): %s %s" % (" ".join(cmd), r.returncode, r.stdout, r.stderr))
    return r


def reg_import(prefix, path):
    """Imports a .reg file as regedit would on that Windows: keys land in the native view,
    and WOW6432Node paths in the 32-bit view."""
    return wine(prefix, "reg", "import", to_windows_path(path), native=True)


def reg_import_text(prefix, text):
    """Imports .reg text as reg_import does, through a file in regedit's form (UTF-16 with a
    byte-order mark) beside the prefix."""
    path = prefix + ".seed.reg"
    with open(path, "w", encoding="utf-16", newline="") as f:
        f.write(text)
    try:
        return reg_import(prefix, path)
    finally:
        os.unlink(path)


# A value line of `reg query`: name, type and data, four spaces apart (names may hold spaces).
_VALUE_LINE = re.compile(r"^    (.*?)    (REG_[A-Z_]+)(?:    (.*))?$")


def _reg_lines(prefix, *args):
    """The lines `reg query ARGS` prints, from the native view unless ARGS name another."""
    r = wine(prefix, "reg", "query", *args, native=True, check=False)
    return r.stdout.decode("utf-8", "replace").splitlines()


def reg_query_tree(prefix, key, *view):
    """`reg query /s` of a key in the native view, or the view of `view` ("/reg:32"):
    {subkey path: {lower-cased value name: (type, data)}}."""
    tree, current = {}, None
    for line in _reg_lines(prefix, key, "/s", *view):
        if line.startswith("HKEY_"):
            current = tree.setdefault(line.strip(), {})
            continue
        m = _VALUE_LINE.match(line)
        if current is not None and m:
            current[m.group(1).lower()] = (m.group(2), (m.group(3) or "").strip())
    return tree


def reg_value(prefix, key, name, *view):
    """The data of one value as `reg query` prints it (native view unless `view` says), or None."""
    for line in _reg_lines(prefix, key, "/v", name, *view):
        m = _VALUE_LINE.match(line)
        if m and m.group(1).lower() == name.lower():
            return (m.group(3) or "").strip()
    return None


def to_windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def host_path(prefix, windows_path):
    """The host file of a C: path in the prefix, matching existing names whatever their case."""
    assert windows_path[:3].upper() == "C:\\", windows_path
    here = os.path.join(prefix, "drive_c")
    for part in [p for p in windows_path[3:].split("\\") if p]:
        match = part
        if os.path.isdir(here):
            for entry in os.listdir(here):
                if entry.lower() == part.lower():
                    match = entry
                    break
        here = os.path.join(here, match)
    return here


def plant(path, data):
    """Writes a file of a private prefix, replacing rather than writing into what is there:
    it may be a hard link into the base prefix."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.lexists(path):
        os.unlink(path)
    with open(path, "wb") as f:
        f.write(data)


def end_prefix(prefix):
    """Ends every Wine process of a prefix (its wineserver and what it serves)."""
    subprocess.run(["wineserver", "-k"], env=wine_env(prefix, _arch_of(prefix)), timeout=60, check=False,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def run_exe(exe, args, prefix=None, env=None, timeout=60, stdin=b""):
    """Runs a Windows program under Wine and captures its output.

    A run that does not end in time fails: its prefix's Wine processes are ended, and the
    output it had written so far is part of the failure."""
    prefix = prefix or base_prefix()
    e = wine_env(prefix, _arch_of(prefix), env)
    try:
        r = subprocess.run(["wine", exe] + list(args), env=e, input=stdin, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired as exc:
        end_prefix(prefix)
        raise AssertionError("%s %s did not end within %ss\n--- stdout ---\n%s\n--- stderr ---\n%s"
                             % (os.path.basename(exe), args, timeout, _text(exc.stdout), _text(exc.stderr)))
    # A crash fails the test whatever it checks of the run afterwards.
    crash = crashed(r.stderr)
    if crash:
        raise AssertionError("%s %s crashed (exit code %d): %s\n--- stdout ---\n%s\n--- stderr ---\n%s"
                             % (os.path.basename(exe), args, r.returncode, crash, _text(r.stdout), _text(r.stderr)))
    return Result(r.stdout, strip_wine_noise(r.stderr), r.returncode)


def _text(data):
    if data is None:
        return ""
    return data.decode("utf-8", "replace") if isinstance(data, bytes) else data


def run_agent(args, prefix=None, env=None, timeout=60, stdin=b""):
    """Runs vadrelo-agent.exe with ARGS; returns its stdout, stderr (bytes) and exit code."""
    return run_exe(AGENT, args, prefix=prefix, env=env, timeout=timeout, stdin=stdin)


def run_offline(out, prefix=None, env=None, timeout=120):
    """Runs vadrelo-agent.exe -offline with its document written to OUT, a host path;
    returns the run's Result and the parsed document, or None when it wrote none."""
    r = run_agent(["-offline", "-out", to_windows_path(out)], prefix=prefix, env=env, timeout=timeout)
    doc = None
    if os.path.exists(out):
        with open(out, encoding="utf-8") as f:
            doc = json.load(f)
    return r, doc


def run_on_console(args, via_cmd=False, press_enter_after=None, timeout=60, stdout=None, env=None):
    """Runs the agent on a pseudo-terminal, so that Wine gives it a real console: on its own it is
    the only process there (as when started by double-click); under cmd /c it shares it.
    Presses Enter once press_enter_after has appeared, and again every second while the program
    runs: a key that reaches the console before the program discards pending input is rightly
    dropped, and on a loaded machine that can be seconds after the prompt shows. stdout (a file)
    redirects standard output away from the console; env adds to the environment. Returns (console
    output bytes, exit code or None)."""
    prefix = base_prefix()
    e = wine_env(prefix, "win64", env)
    cmd = ["wine", AGENT] + args
    if via_cmd:
        cmd = ["wine", "cmd", "/c", to_windows_path(AGENT)] + args
    master, slave = pty.openpty()
    proc = subprocess.Popen(cmd, env=e, stdin=slave, stdout=stdout if stdout else slave, stderr=slave,
                            close_fds=True, start_new_session=True)
    os.close(slave)
    out, pressed_at, deadline = b"", None, time.time() + timeout
    try:
        while time.time() < deadline:
            ready, _, _ = select.select([master], [], [], 0.2)
            if ready:
                try:
                    chunk = os.read(master, 4096)
                except OSError:  # the terminal closed: the program has ended
                    break
                if not chunk:
                    break
                out += chunk
            if press_enter_after and press_enter_after in out and \
                    (pressed_at is None or time.time() - pressed_at >= 1.0):
                try:
                    os.write(master, b"\r")
                except OSError:  # the program has just ended and closed the terminal
                    pass
                pressed_at = time.time()
            if not ready and proc.poll() is not None:
                break
        try:
            # The terminal closes a moment before the process is gone: give it what is left.
            code = proc.wait(timeout=max(deadline - time.time(), 1))
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait(timeout=10)
            code = None
        crash = crashed(out)
        if crash:
            raise AssertionError("%s crashed on the console (exit code %s): %s\n--- console ---\n%s"
                                 % (args, code, crash, _text(out)))
        return out, code
    finally:
        os.close(master)


_GTEST_START = re.compile(rb"^\[==========\] Running ")
_GTEST_PASSED = re.compile(rb"^\[  PASSED  \] ")


def gtest_verdict(output, code):
    """Why a GoogleTest program's run failed, or None when it passed: a zero exit code is not
    enough, since a program that ends early (exit() in a test, a fault Wine turns into any
    code) never prints the closing "[  PASSED  ]" line of its last round."""
    rounds = passed = 0
    for line in output.splitlines():
        line = line.rstrip(b"\r")
        if _GTEST_START.match(line):
            rounds += 1
        elif _GTEST_PASSED.match(line) and passed < rounds:
            passed += 1
    if code != 0:
        return "exit code %d (0x%08X)" % (code, code & 0xFFFFFFFF)
    if rounds == 0:
        return "no test ran"
    if passed < rounds:
        return "exit code 0, but round %d of %d ended without its closing [  PASSED  ] line" % (passed + 1, rounds)
    return None


def run_gtest(exe, args, prefix, timeout=600):
    """Runs a GoogleTest program under Wine, its output shown as it comes; returns the reason it
    failed, or None. A run that does not end in time fails and its prefix is ended."""
    e = wine_env(prefix, _arch_of(prefix))
    # Standard error is left as it is: Wine's own lines there could split the program's.
    proc = subprocess.Popen(["wine", exe] + list(args), env=e, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
    late = threading.Event()

    def stop():
        late.set()
        end_prefix(prefix)
        proc.kill()

    timer = threading.Timer(timeout, stop)
    timer.start()
    output = []
    try:
        for line in proc.stdout:
            output.append(line)
            sys.stdout.buffer.write(line)
            sys.stdout.buffer.flush()
        code = proc.wait()
    finally:
        timer.cancel()
    if late.is_set():
        return "did not end within %ss" % timeout
    return gtest_verdict(b"".join(output), code)


def _contract(arch, exe, args):
    prefix = new_prefix("contract-" + os.path.basename(exe).replace(".exe", ""), arch)
    fixtures = os.path.join(SOURCE_DIR, "agent", "testdata", "contract")
    if os.path.isdir(fixtures):
        for name in sorted(os.listdir(fixtures)):
            if name.endswith(".reg"):
                reg_import(prefix, os.path.join(fixtures, name))
    try:
        failure = run_gtest(exe, args, prefix)
    finally:
        end_prefix(prefix)
    if failure:
        sys.stdout.write("winerun: %s %s failed: %s\n" % (os.path.basename(exe), arch, failure))
        return 1
    return 0


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "mkprefix":
        make_prefix(os.path.join(PREFIX_ROOT, sys.argv[2]), sys.argv[2])
        sys.exit(0)
    if len(sys.argv) >= 4 and sys.argv[1] == "contract":
        sys.exit(_contract(sys.argv[2], sys.argv[3], sys.argv[4:]))
    sys.stderr.write(__doc__)
    sys.exit(2)
