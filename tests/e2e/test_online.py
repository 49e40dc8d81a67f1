"""The online run of the real program under Wine against the reference service: session code,
progress, upload, the rendered report and its address, and the failures with their exit codes."""
import hashlib
import http.server
import ipaddress
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import unittest

import winerun

SERVICE = os.path.join(winerun.SOURCE_DIR, "service", "server.py")
PROGRESS = re.compile(r"^  .+ \.\.\. (hotovo|hotovo, něco se nepodařilo zjistit|nepodařilo se zjistit)$")
CODE_LINE = re.compile(r"^Kód této kontroly: ([A-Za-z0-9-]{1,32})$")
TITLE = "ZPRÁVA O VAŠEM POČÍTAČI"
URL_INTRO = "Celou zprávu si můžete přečíst i na této adrese (třeba v mobilu):"
OPENED = "Zprávu jsme vám otevřeli také v internetovém prohlížeči."
TIMEOUT = 300


class Service:
    """The reference service on a free loopback port, for one test."""

    def __init__(self, *switches):
        # A database of its own: tests run side by side.
        self.data = tempfile.TemporaryDirectory(prefix="vadrelo-online-")
        self.proc = subprocess.Popen([sys.executable, SERVICE, "--port", "0", "--quiet", "--data", self.data.name]
                                     + list(switches),
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.proc.stdout.readline().strip()
        if not line.startswith("listening on "):
            self.stop()
            raise AssertionError("the reference service did not start: %r" % line)
        self.url = line[len("listening on "):]

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc.stdout.close()
        self.data.cleanup()


class Loopback:
    """A loopback service of its own answers, for one test: the session it hands out carries
    the given token, an upload is accepted, a report request gets report_answer (bytes;
    404 when None), and every request's path and headers are kept in requests."""

    def __init__(self, token="tok", report_answer=None):
        self.requests = []
        seen = self.requests

        class Handler(http.server.BaseHTTPRequestHandler):
            def send(self, status, body):
                self.send_response(status)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def do_POST(self):
                seen.append((self.path, dict(self.headers)))
                self.rfile.read(int(self.headers.get("Content-Length", "0")))
                if self.path == "/api/v1/sessions":
                    self.send(201, json.dumps({"session_code": "TK-1", "token": token,
                                               "poll_interval_ms": 500}).encode())
                else:
                    self.send(202, b"{}")

            def do_GET(self):
                seen.append((self.path, dict(self.headers)))
                if report_answer is None:
                    self.send(404, b"")
                else:
                    self.send(200, report_answer)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = "http://127.0.0.1:%d" % self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


SIMPLE = str.maketrans({"„": '"', "“": '"', "”": '"', "…": "...", "–": "-"})


def flat(text):
    """Text without wrapping and with the punctuation older consoles get, for comparisons."""
    return " ".join(text.translate(SIMPLE).split())


def lines_of(result):
    return result.stdout.decode("utf-8", "replace").split("\r\n")


class Online(unittest.TestCase):
    def service(self, *switches):
        svc = Service(*switches)
        self.addCleanup(svc.stop)
        return svc

    def run_online(self, server, *extra, prefix=None):
        return winerun.run_agent(["-server", server, "-lang", "cs", "-no-browser"] + list(extra), prefix=prefix,
                                 timeout=TIMEOUT)

    def assert_report(self, lines, text):
        self.assertIn("  " + TITLE, lines, text)
        self.assertTrue(any(l.startswith("Celkový stav: ") for l in lines), text)
        self.assertIn("Co doporučujeme", lines, text)

    def test_full_run_shows_code_progress_report_and_address(self):
        svc = self.service()
        r = self.run_online(svc.url)
        lines = lines_of(r)
        text = "\r\n".join(lines)
        self.assertEqual(r.code, 0, text + r.stderr.decode("utf-8", "replace"))
        codes = [m.group(1) for m in map(CODE_LINE.match, lines) if m]
        self.assertEqual(len(codes), 1, text)
        self.assertEqual(len([l for l in lines if PROGRESS.match(l)]), 6, text)
        self.assertIn(flat("Odesílám výsledky ke zpracování…"), lines, text)
        self.assertTrue(any(l.startswith("Píšeme pro vás zprávu.") for l in lines), text)
        self.assert_report(lines, text)
        at = lines.index(flat(URL_INTRO))
        self.assertRegex(lines[at + 1], r"^  " + re.escape(svc.url) + r"/\S+$")
        self.assertNotIn(OPENED, lines)
        # The order of the run: code, progress, report, address.
        self.assertLess(lines.index("Kód této kontroly: " + codes[0]), lines.index("  " + TITLE))
        self.assertLess(lines.index("  " + TITLE), at)

    def test_machine_limit_is_a_calm_message(self):
        svc = self.service("--rate-limit", "machine_limit")
        r = self.run_online(svc.url)
        text = r.stdout.decode("utf-8", "replace")
        self.assertEqual(r.code, 1, text)
        self.assertTrue(flat(text).endswith(
            "... Tento počítač jste dnes už zkontrolovali několikrát. Další kontrolu zkuste prosím zítra."), text)
        self.assertNotIn("Podrobnost pro technika", text)
        self.assertNotIn("Nepodařilo se spojit", text)

    def test_machine_limit_is_yellow_on_a_console(self):
        svc = self.service("--rate-limit", "machine_limit")
        out, _ = winerun.run_on_console(["-server", svc.url, "-lang", "cs", "-no-browser"],
                                        press_enter_after=b"Enter", timeout=TIMEOUT, env={"TERM": "xterm-256color"})
        screen = out.decode("utf-8", "replace")
        m = re.search(r"(\x1b\[[0-9;]*m)+Tento počítač jste dnes už zkontrolovali", screen)
        self.assertIsNotNone(m, repr(screen[-800:]))
        self.assertRegex(m.group(0), r"\x1b\[(1;)?33m|\x1b\[93m|\x1b\[38;5;11m|\x1b\[38;2;255;255;0m", repr(m.group(0)))

    def test_failed_report_has_no_address(self):
        svc = self.service("--report-failed")
        r = self.run_online(svc.url)
        lines = lines_of(r)
        text = "\r\n".join(lines)
        self.assertEqual(r.code, 1, text)
        self.assertIn("Zprávu se tentokrát nepodařilo připravit. Zkuste to prosím později znovu.", flat(text))
        self.assertNotIn(flat(URL_INTRO), flat(text))
        self.assertNotIn("  " + TITLE, lines)

    def test_unreachable_server(self):
        svc = Service()
        url = svc.url
        svc.stop()  # nothing listens on that port any more
        r = self.run_online(url)
        lines = lines_of(r)
        text = "\r\n".join(lines)
        self.assertEqual(r.code, 1, text)
        self.assertIn("Nepodařilo se spojit se službou. Zkontrolujte prosím připojení k internetu a zkuste to znovu. "
                      "Podrobnost pro technika: POST " + url + "/api/v1/sessions: ", flat(text))
        self.assertFalse(any(CODE_LINE.match(l) for l in lines), text)

    def test_https_server_under_an_unknown_authority_is_refused(self):
        tmp = tempfile.mkdtemp(prefix="online-tls-", dir=winerun.BUILD_DIR)
        self.addCleanup(shutil.rmtree, tmp, True)
        _, cert, key = make_server_cert(tmp, "localhost")
        svc = self.service("--tls-cert", cert, "--tls-key", key)
        self.assertTrue(svc.url.startswith("https://"), svc.url)
        url = svc.url.replace("127.0.0.1", "localhost")
        r = self.run_online(url)
        text = r.stdout.decode("utf-8", "replace")
        self.assertEqual(r.code, 1, text)
        self.assertIn("Nepodařilo se spojit se službou. Zkontrolujte prosím připojení k internetu a zkuste to znovu. "
                      "Podrobnost pro technika: POST " + url + "/api/v1/sessions: tls: failed to verify certificate: "
                      "x509: certificate signed by unknown authority", flat(text))

    def test_https_server_under_a_root_of_the_machine_store(self):
        tmp = tempfile.mkdtemp(prefix="online-tls-root-", dir=winerun.BUILD_DIR)
        self.addCleanup(shutil.rmtree, tmp, True)
        ca, cert, key = make_server_cert(tmp, "127.0.0.1", ca_name="Vadrelo Test Root")
        svc = self.service("--tls-cert", cert, "--tls-key", key)
        self.assertTrue(svc.url.startswith("https://127.0.0.1:"), svc.url)
        for arch in ("win64", "win32"):
            with self.subTest(arch=arch):
                prefix = winerun.new_prefix("online-tls-root", arch)
                trust_root(prefix, ca)
                r = self.run_online(svc.url, prefix=prefix)
                lines = lines_of(r)
                text = "\r\n".join(lines)
                self.assertEqual(r.code, 0, text + r.stderr.decode("utf-8", "replace"))
                self.assertEqual(len([l for l in lines if CODE_LINE.match(l)]), 1, text)
                self.assertEqual(len([l for l in lines if PROGRESS.match(l)]), 6, text)
                self.assert_report(lines, text)
                at = lines.index(flat(URL_INTRO))
                self.assertRegex(lines[at + 1], r"^  " + re.escape(svc.url) + r"/\S+$")
        # The same server without that root in the store is refused.
        r = self.run_online(svc.url)
        text = r.stdout.decode("utf-8", "replace")
        self.assertEqual(r.code, 1, text)
        self.assertIn("Nepodařilo se spojit se službou. Zkontrolujte prosím připojení k internetu a zkuste to znovu. "
                      "Podrobnost pro technika: POST " + svc.url + "/api/v1/sessions: tls: failed to verify "
                      "certificate: x509: certificate signed by unknown authority", flat(text))
        self.assertFalse(any(CODE_LINE.match(l) for l in lines_of(r)), text)

    def test_invalid_server_address(self):
        r = self.run_online("ftp://x")
        text = r.stdout.decode("utf-8", "replace")
        self.assertEqual(r.code, 2, text)
        self.assertTrue(text.endswith("\r\n"), text)
        self.assertEqual(flat(text), flat("Adresa služby „ftp://x“ není platná. Má začínat http:// nebo https://."))

    def test_unwritable_out_after_a_good_report(self):
        svc = self.service()
        r = self.run_online(svc.url, "-out", "C:\\vadrelo-no-such-folder\\result.json")
        lines = lines_of(r)
        text = "\r\n".join(lines)
        self.assertEqual(r.code, 3, text)
        self.assertTrue(any(l.startswith("Soubor se nepodařilo uložit: ") for l in lines), text)
        self.assert_report(lines, text)
        self.assertIn(flat(URL_INTRO), flat(text))


def openssl(folder, *args):
    """Runs openssl in folder; its standard output, or a failure with what it said."""
    r = subprocess.run(["openssl"] + list(args), cwd=folder, capture_output=True, stdin=subprocess.DEVNULL)
    if r.returncode != 0:
        raise AssertionError("openssl %s failed (%d): %s"
                             % (" ".join(args), r.returncode, r.stderr.decode("utf-8", "replace")))
    return r.stdout


def server_request(folder, host, ca_name, days):
    """In folder: a certificate authority valid for days (ca.key, ca.pem), and a key and a
    certificate request for host (server.key, server.csr) with its server extensions in ext."""
    openssl(folder, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", str(days), "-subj", "/CN=" + ca_name,
            "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign",
            "-keyout", "ca.key", "-out", "ca.pem")
    try:
        ipaddress.ip_address(host)
        # Wine's SSL policy matches the server name against DNS entries only, so the address
        # goes in both forms.
        names = "IP:%s,DNS:%s" % (host, host)
    except ValueError:
        names = "DNS:" + host
    with open(os.path.join(folder, "ext"), "w") as f:
        f.write("subjectAltName=%s\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n" % names)
    openssl(folder, "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + host, "-keyout", "server.key",
            "-out", "server.csr")


def make_server_cert(folder, host, ca_name="Untrusted Test CA"):
    """A certificate authority and a server certificate for host under it; their PEM paths and the key's."""
    server_request(folder, host, ca_name, 2)
    openssl(folder, "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
            "-days", "2", "-extfile", "ext", "-out", "server.pem")
    return [os.path.join(folder, n) for n in ("ca.pem", "server.pem", "server.key")]


def trust_root(prefix, ca_pem):
    """Adds a certificate to the machine's Root store of a prefix, as Windows keeps it in the registry:
    a value "Blob" under the SHA-1 thumbprint, holding the certificate as property 32 (CERT_CERT_PROP_ID)
    of a serialized element ({id, 1, length, bytes})."""
    der = openssl(None, "x509", "-in", ca_pem, "-outform", "DER")
    blob = struct.pack("<III", 32, 1, len(der)) + der
    key = "HKLM\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\" + hashlib.sha1(der).hexdigest().upper()
    winerun.wine(prefix, "reg", "add", key, "/v", "Blob", "/t", "REG_BINARY", "/d", blob.hex().upper(), "/f",
                 native=True)


if __name__ == "__main__":
    unittest.main()
