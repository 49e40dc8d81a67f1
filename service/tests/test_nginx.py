"""The service behind Debian's nginx as service/README.md sets it up: TLS at
nginx, forwarded headers believed from nginx only, bodies buffered by nginx."""

import gzip
import http.client
import json
import os
import shutil
import ssl
import subprocess
import time
import unittest

from vadrelo_service.config import Config, Faults

from .support import HELLO, ServiceCase, free_port, scratch
from .test_rules import HEALTHY

NGINX = shutil.which("nginx") or ("/usr/sbin/nginx" if os.path.exists("/usr/sbin/nginx") else None)

CONF = """
worker_processes 1;
pid {d}/nginx.pid;
error_log {d}/error.log warn;
events {{ worker_connections 1024; }}
http {{
    access_log off;
    client_body_temp_path {d}/body;
    proxy_temp_path {d}/proxy;
    fastcgi_temp_path {d}/fastcgi;
    uwsgi_temp_path {d}/uwsgi;
    scgi_temp_path {d}/scgi;
{site}
}}
"""


def site(d, listen, upstream):
    """The server block of service/README.md, with this test's paths and ports."""
    with open(os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "README.md"),
              encoding="utf-8") as f:
        readme = f.read()
    block = readme.split("```nginx\n", 1)[1].split("```", 1)[0]
    return (block.replace("listen 443 ssl;", f"listen {listen} ssl;")
            .replace("listen [::]:443 ssl;", "")
            .replace("server 127.0.0.1:8000;", f"server {upstream};")
            .replace("/etc/ssl/diag.example.cz/fullchain.pem", f"{d}/server.pem")
            .replace("/etc/ssl/diag.example.cz/privkey.pem", f"{d}/server.key"))


@unittest.skipUnless(NGINX and shutil.which("openssl"), "nginx and openssl are installed by scripts/bootstrap")
class NginxTest(ServiceCase):
    def config(self):
        return Config(port=0, quiet=True, address_sessions=3, faults=Faults())

    def setUp(self):
        super().setUp()
        d = self.dir = scratch("nginx-")
        os.chmod(d, 0o755)
        self.addCleanup(shutil.rmtree, d, True)

        def openssl(*args):
            subprocess.run(["openssl", *args], check=True, capture_output=True, timeout=60)
        openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                "-keyout", f"{d}/ca.key", "-out", f"{d}/ca.pem", "-days", "2", "-subj", "/CN=Test CA",
                "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign")
        openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                f"{d}/server.key", "-out", f"{d}/server.csr", "-subj", "/CN=127.0.0.1")
        with open(f"{d}/ext.cnf", "w") as ext:
            ext.write("subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n")
        openssl("x509", "-req", "-in", f"{d}/server.csr", "-CA", f"{d}/ca.pem", "-CAkey", f"{d}/ca.key",
                "-CAcreateserial", "-out", f"{d}/server.pem", "-days", "1", "-extfile", f"{d}/ext.cnf")
        self.nginx_port = free_port()
        with open(f"{d}/nginx.conf", "w") as conf:
            conf.write(CONF.format(d=d, site=site(d, f"127.0.0.1:{self.nginx_port}", f"127.0.0.1:{self.port}")))
        self.nginx = subprocess.Popen([NGINX, "-p", d, "-e", f"{d}/error.log", "-c", f"{d}/nginx.conf",
                                       "-g", "daemon off;"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.addCleanup(self._stop_nginx)
        self.context = ssl.create_default_context(cafile=f"{d}/ca.pem")
        for _ in range(100):
            try:
                self.https("GET", "/healthz")
                return
            except OSError:
                if self.nginx.poll() is not None:
                    break
                time.sleep(0.1)
        self.fail("nginx did not start: " + self._nginx_errors())

    def _nginx_errors(self):
        try:
            with open(f"{self.dir}/error.log", encoding="utf-8", errors="replace") as f:
                return f.read()[-3000:]
        except OSError:
            return ""

    def _stop_nginx(self):
        if self.nginx.poll() is None:
            self.nginx.terminate()
            try:
                self.nginx.wait(10)
            except subprocess.TimeoutExpired:
                self.nginx.kill()
                self.nginx.wait()
        self.nginx.stderr.close()

    def https(self, method, path, body=None, headers=None, source="127.0.0.1"):
        conn = http.client.HTTPSConnection("127.0.0.1", self.nginx_port, context=self.context, timeout=20,
                                           source_address=(source, 0))
        try:
            conn.request(method, path, body=body, headers=headers or {})
            response = conn.getresponse()
            return response.status, response.headers, response.read()
        finally:
            conn.close()

    def test_a_whole_session_through_nginx(self):
        status, _, body = self.https("POST", "/api/v1/sessions", json.dumps(HELLO).encode(),
                                     {"Content-Type": "application/json", "X-Forwarded-For": "203.0.113.9"})
        self.assertEqual(201, status, body)
        session = json.loads(body)
        # the address the agent gets is the proxy's https address, not the service's own
        self.assertTrue(session["report_url"].startswith(f"https://127.0.0.1:{self.nginx_port}/reports/"),
                        session["report_url"])
        auth = {"Authorization": "Bearer " + session["token"]}
        status, _, body = self.https("POST", f"/api/v1/sessions/{session['session_code']}/diagnostics",
                                     gzip.compress(json.dumps(HEALTHY).encode()),
                                     dict(auth, **{"Content-Type": "application/json", "Content-Encoding": "gzip"}))
        self.assertEqual(202, status, body)
        states = [json.loads(self.https("GET", f"/api/v1/sessions/{session['session_code']}/report",
                                        headers=auth)[2])["status"] for _ in range(2)]
        self.assertEqual(["processing", "ready"], states)
        status, headers, page = self.https("GET", "/" + session["report_url"].split("/", 3)[3])
        self.assertEqual(200, status)
        self.assertIn("default-src 'none'", headers["Content-Security-Policy"])
        self.assertIn("Strict-Transport-Security", headers)
        self.assertEqual(403, self.https("GET", "/metrics")[0])

    def test_the_address_limit_counts_the_real_client(self):
        # A forged X-Forwarded-For does not make a new address: nginx sets
        # the header to the address it saw.
        statuses = [self.https("POST", "/api/v1/sessions", json.dumps(HELLO).encode(),
                               {"Content-Type": "application/json", "X-Forwarded-For": f"198.51.100.{i}"})[0]
                    for i in range(5)]
        self.assertEqual([201, 201, 201, 429, 429], statuses)
        # while another client, also reaching the service through nginx, is its own address
        self.assertEqual(201, self.https("POST", "/api/v1/sessions", json.dumps(HELLO).encode(),
                                         {"Content-Type": "application/json"}, source="127.0.0.2")[0])

    def test_too_large_bodies_stop_at_nginx(self):
        status, _, _ = self.https("POST", "/api/v1/sessions/ABCD-EFGH/diagnostics", b"\0" * (18 * 1024 * 1024),
                                  {"Content-Type": "application/json", "Content-Encoding": "gzip"})
        self.assertEqual(413, status)
