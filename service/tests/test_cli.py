import http.client
import json
import os
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import unittest

from .support import HELLO

SERVER = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "server.py")


class Running:
    """server.py in a child process; waits for its listening line."""

    def __init__(self, *args):
        self.proc = subprocess.Popen([sys.executable, SERVER, "--port", "0", "--quiet", *args],
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.line = self.proc.stdout.readline().strip()
        if not self.line.startswith("listening on "):
            self.stop()
            raise AssertionError(f"no listening line: {self.line!r} {self.proc.stderr.read()}")
        self.url = self.line.removeprefix("listening on ")
        self.port = int(self.url.rsplit(":", 1)[1])

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
        try:
            return self.proc.wait(10)
        finally:
            self.proc.stdout.close()
            self.proc.stderr.close()


def post_session(conn):
    conn.request("POST", "/api/v1/sessions", json.dumps(HELLO), {"Content-Type": "application/json"})
    response = conn.getresponse()
    return response.status, json.loads(response.read())


class CommandLineTest(unittest.TestCase):
    def test_listens_serves_and_stops_on_sigterm(self):
        server = Running()
        try:
            self.assertRegex(server.line, r"^listening on http://127\.0\.0\.1:\d+$")
            conn = http.client.HTTPConnection("127.0.0.1", server.port, timeout=10)
            status, body = post_session(conn)
            conn.close()
            self.assertEqual(201, status)
            self.assertIn(f"127.0.0.1:{server.port}/reports/", body["report_url"])
        finally:
            self.assertEqual(0, server.stop())

    def test_sigterm_with_an_open_connection(self):
        server = Running()
        idle = socket.create_connection(("127.0.0.1", server.port), timeout=10)
        self.addCleanup(idle.close)
        conn = http.client.HTTPConnection("127.0.0.1", server.port, timeout=10)
        post_session(conn)  # the connection stays open (keep-alive)
        self.addCleanup(conn.close)
        self.assertEqual(0, server.stop())

    def test_fault_switches_reach_the_server(self):
        server = Running("--rate-limit", "machine_limit")
        try:
            conn = http.client.HTTPConnection("127.0.0.1", server.port, timeout=10)
            status, body = post_session(conn)
            conn.close()
            self.assertEqual((429, "machine_limit"), (status, body["error"]["code"]))
        finally:
            server.stop()

    def test_bad_arguments(self):
        cases = [
            (["--tls-cert", "x.pem"], 2),
            (["--oversized", "nowhere"], 2),
            (["--port", "70000"], 2),
            (["--fail-first", "-1"], 2),
        ]
        for args, code in cases:
            with self.subTest(args):
                result = subprocess.run([sys.executable, SERVER, *args], capture_output=True, text=True,
                                        timeout=30)
                self.assertEqual(code, result.returncode, result.stderr)
                self.assertEqual("", result.stdout)

    def test_busy_port_is_a_clear_error(self):
        with socket.socket() as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen()
            result = subprocess.run([sys.executable, SERVER, "--port", str(taken.getsockname()[1])],
                                    capture_output=True, text=True, timeout=30)
        self.assertEqual(1, result.returncode)
        self.assertIn("cannot start", result.stderr)


@unittest.skipUnless(shutil.which("openssl"), "openssl is needed to make test certificates")
class TLSTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp()
        cls.ca = os.path.join(cls.dir, "ca.pem")
        cls.cert = os.path.join(cls.dir, "server.pem")
        cls.key = os.path.join(cls.dir, "server.key")
        d = cls.dir

        def openssl(*args):
            subprocess.run(["openssl", *args], check=True, capture_output=True, timeout=60)
        openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                "-keyout", f"{d}/ca.key", "-out", cls.ca, "-days", "2", "-subj", "/CN=Test CA",
                "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign")
        openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", cls.key,
                "-out", f"{d}/server.csr", "-subj", "/CN=127.0.0.1")
        with open(f"{d}/ext.cnf", "w") as ext:
            ext.write("subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n")
        openssl("x509", "-req", "-in", f"{d}/server.csr", "-CA", cls.ca, "-CAkey", f"{d}/ca.key",
                "-CAcreateserial", "-out", cls.cert, "-days", "1", "-extfile", f"{d}/ext.cnf")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def test_https(self):
        server = Running("--tls-cert", self.cert, "--tls-key", self.key)
        try:
            self.assertRegex(server.line, r"^listening on https://127\.0\.0\.1:\d+$")
            # a client that connects and never speaks must not block others
            idle = socket.create_connection(("127.0.0.1", server.port), timeout=10)
            self.addCleanup(idle.close)
            context = ssl.create_default_context(cafile=self.ca)
            conn = http.client.HTTPSConnection("127.0.0.1", server.port, context=context, timeout=10)
            status, body = post_session(conn)
            self.assertEqual(201, status)
            self.assertTrue(body["report_url"].startswith("https://127.0.0.1:"), body["report_url"])
            self.assertEqual("TLSv1.3", conn.sock.version())
            conn.close()

            old = ssl.create_default_context(cafile=self.ca)
            old.minimum_version = old.maximum_version = ssl.TLSVersion.TLSv1_2
            conn = http.client.HTTPSConnection("127.0.0.1", server.port, context=old, timeout=10)
            self.assertEqual(201, post_session(conn)[0])
            conn.close()
        finally:
            self.assertEqual(0, server.stop())


class SettingsTableTest(unittest.TestCase):
    """Every limit's default in service/README.md is the one the command line uses."""

    def test_readme_defaults_match(self):
        import re
        from vadrelo_service.cli import parse_args
        with open(os.path.join(os.path.dirname(SERVER), "README.md"), encoding="utf-8") as f:
            readme = f.read()
        table = readme.split("### Settings", 1)[1].split("\n## ", 1)[0]
        defaults = vars(parse_args([]))
        checked = 0
        for flag, default in re.findall(r"^\| `--([a-z-]+)(?: [A-Z]+)?` \| ([0-9.,:a-z]+) \|", table, re.M):
            with self.subTest(flag):
                value = defaults[flag.replace("-", "_")]
                expected = type(value)(default) if isinstance(value, (int, float)) else default
                self.assertEqual(expected, value, f"--{flag}: README says {default}, the default is {value}")
                checked += 1
        self.assertGreaterEqual(checked, 20, "the settings table was not found")
