"""Runs the service (server.py, under gunicorn) on a free loopback port and talks to it."""

import dataclasses
import gzip
import http.client
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from urllib.parse import urlsplit

from vadrelo_service.config import Config, Faults

SERVER = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "server.py")
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# Not settable from the command line, or set by the harness itself.
_FIXED = {"host", "port", "quiet", "faults", "data_dir", "listen_host", "max_session_body", "tls_cert", "tls_key"}
_FLAG_NAMES = {"rate_limit_code": "rate-limit"}

HELLO = {"agent": {"build": "dev", "version": "1.0.0"}, "locale": "cs", "os_family": "11"}


class Answer:
    def __init__(self, status, headers, body):
        self.status, self.headers, self.body = status, headers, body

    def json(self):
        return json.loads(self.body.decode("utf-8"))

    @property
    def error_code(self):
        return self.json()["error"]["code"]


def arguments(config):
    """The command line that gives server.py this configuration."""
    args = []
    for holder, default in ((config, Config()), (config.faults, Faults())):
        for field in dataclasses.fields(holder):
            value = getattr(holder, field.name)
            if field.name in _FIXED or value == getattr(default, field.name):
                continue
            flag = "--" + _FLAG_NAMES.get(field.name, field.name.replace("_", "-"))
            args += [flag] if value is True else [flag, str(value)]
    return args


def scratch(prefix):
    """A folder under build/ (the service's data, a database cluster) that goes with the test."""
    base = os.environ.get("VADRELO_TEST_SCRATCH") or os.path.join(ROOT, "build", "service-tests")
    os.makedirs(base, exist_ok=True)
    return tempfile.mkdtemp(prefix=prefix, dir=base)


class Running:
    """server.py in a child process; waits (bounded) for its listening line."""

    def __init__(self, *args, data=None, quiet=True, env=None):
        self.data = data
        self.errors = tempfile.TemporaryFile()
        command = [sys.executable, SERVER, "--port", "0"] + (["--quiet"] if quiet else [])
        command += (["--data", data] if data else []) + list(args)
        self.proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=self.errors,
                                     env=dict(os.environ, **(env or {})))
        line = b""
        deadline = time.monotonic() + 30
        while not line.endswith(b"\n") and time.monotonic() < deadline:
            if not select.select([self.proc.stdout], [], [], max(0.0, deadline - time.monotonic()))[0]:
                break
            chunk = os.read(self.proc.stdout.fileno(), 1)
            if not chunk:
                break
            line += chunk
        self.line = line.decode().strip()
        if not self.line.startswith("listening on "):
            self.kill()
            raise AssertionError(f"the service did not start: {self.line!r} {self.stderr()[-3000:]}")
        self.url = self.line.removeprefix("listening on ")
        self.port = int(self.url.rsplit(":", 1)[1])

    def stderr(self):
        if self.errors.closed:
            return ""
        self.errors.seek(0)
        return self.errors.read().decode("utf-8", "replace")

    def stop(self, timeout=30):
        """SIGTERM, as a service manager stops it; the exit code."""
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise AssertionError("the service did not stop on SIGTERM")
        finally:
            self.proc.stdout.close()
            self.stderr_text = self.stderr()
            self.errors.close()

    def kill(self):
        """kill -9 of the whole service: gunicorn and its workers."""
        if self.proc.poll() is None:
            for pid in _children(self.proc.pid):
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            self.proc.kill()
        self.proc.wait()
        self.proc.stdout.close()
        self.errors.close()


def _children(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


class ServiceCase(unittest.TestCase):
    """Each test gets its own service with its own database; override
    config() for settings and fault switches."""

    def config(self):
        return Config(port=0, quiet=True, faults=Faults())

    def setUp(self):
        self.data = scratch("data-")
        self.addCleanup(shutil.rmtree, self.data, True)
        self.service = self.start()

    def start(self, *extra, config=None):
        service = Running(*arguments(config or self.config()), *extra, data=self.data)
        self.addCleanup(service.stop)
        return service

    @property
    def port(self):
        return self.service.port

    def request(self, method, path, body=None, headers=None, connection=None, port=None):
        conn = connection or http.client.HTTPConnection("127.0.0.1", port or self.port, timeout=10)
        try:
            conn.request(method, path, body=body, headers=headers or {})
            response = conn.getresponse()
            return Answer(response.status, response.headers, response.read())
        finally:
            if connection is None:
                conn.close()

    def create(self, hello=None):
        answer = self.request("POST", "/api/v1/sessions", json.dumps(hello or HELLO).encode(),
                              {"Content-Type": "application/json; charset=utf-8"})
        self.assertEqual(201, answer.status, answer.body[:300])
        return answer.json()

    def upload(self, session, document, raw=None, headers=None):
        body = raw if raw is not None else gzip.compress(json.dumps(document).encode())
        all_headers = {"Content-Type": "application/json; charset=utf-8", "Content-Encoding": "gzip",
                       "Authorization": "Bearer " + session["token"]}
        all_headers.update(headers or {})
        return self.request("POST", f"/api/v1/sessions/{session['session_code']}/diagnostics", body,
                            {k: v for k, v in all_headers.items() if v is not None})

    def poll(self, session, token=None):
        return self.request("GET", f"/api/v1/sessions/{session['session_code']}/report",
                            headers={"Authorization": "Bearer " + (token or session["token"])})

    def poll_until_done(self, session, limit=50):
        for _ in range(limit):
            answer = self.poll(session)
            self.assertEqual(200, answer.status, answer.body[:300])
            if answer.json()["status"] not in ("waiting", "processing"):
                return answer.json()
        self.fail("the report never finished")

    def page(self, url):
        return self.request("GET", urlsplit(url).path)


def free_port():
    import socket
    with socket.socket() as sock:
        sock.bind(("127.0.0.1", 0))
        return sock.getsockname()[1]


class Postgres:
    """A throwaway PostgreSQL cluster from Debian's packages in the build
    folder, on a loopback port. PostgreSQL refuses to run as root, so as root
    it runs as the user nobody (through runuser)."""

    BIN = "/usr/lib/postgresql"

    @classmethod
    def binaries(cls):
        versions = sorted((v for v in os.listdir(cls.BIN) if v.isdigit()), key=int) if os.path.isdir(cls.BIN) else []
        for version in reversed(versions):
            folder = os.path.join(cls.BIN, version, "bin")
            if os.path.exists(os.path.join(folder, "initdb")):
                return folder
        return None

    @classmethod
    def missing(cls):
        """Why no cluster can be started here, or None."""
        if cls.binaries() is None:
            return "PostgreSQL is not installed (scripts/bootstrap installs it)"
        if os.geteuid() == 0 and shutil.which("runuser") is None:
            return "running as root without runuser"
        import importlib.util
        if importlib.util.find_spec("psycopg2") is None:
            return "python3-psycopg2 is not installed (scripts/bootstrap installs it)"
        return None

    def __init__(self):
        self.bin = self.binaries()
        self.base = scratch("pg-")
        os.chmod(self.base, 0o755)
        self.data = os.path.join(self.base, "data")
        self.port = free_port()
        self.as_user = []
        if os.geteuid() == 0:
            import pwd
            nobody = pwd.getpwnam("nobody")
            os.chown(self.base, nobody.pw_uid, nobody.pw_gid)
            self.as_user = ["runuser", "-u", "nobody", "--"]
        self._run("initdb", "-D", self.data, "-U", "vadrelo", "--auth=trust", "-E", "UTF8", "--no-sync")
        self.start()

    @property
    def url(self):
        return f"postgresql://vadrelo@127.0.0.1:{self.port}/postgres"

    def _run(self, tool, *args):
        result = subprocess.run(self.as_user + [os.path.join(self.bin, tool), *args], cwd=self.base,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        if result.returncode != 0:
            raise AssertionError(f"{tool} failed: {result.stdout.decode(errors='replace')[-2000:]}")

    def start(self):
        self._run("pg_ctl", "-D", self.data, "-l", os.path.join(self.base, "log"), "-w", "-t", "60", "-o",
                  f"-p {self.port} -k {self.base} -c listen_addresses=127.0.0.1 -c fsync=off", "start")

    def stop(self):
        if os.path.exists(os.path.join(self.data, "postmaster.pid")):
            self._run("pg_ctl", "-D", self.data, "-m", "fast", "-w", "-t", "60", "stop")

    def remove(self):
        try:
            self.stop()
        finally:
            shutil.rmtree(self.base, True)
