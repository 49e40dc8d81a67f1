"""The real program under Wine against a service it must not follow: a session token that
would add header lines to every later request, and server certificates outside their dates,
which are a wrong clock only when the chain would be trusted at the right time."""
import os
import shutil
import tempfile
import unittest

import winerun
from test_online import Loopback, Service, flat, openssl, server_request, trust_root

TIMEOUT = 300
CONNECT = "Nepodařilo se spojit se službou. Zkontrolujte prosím připojení k internetu a zkuste to znovu."
CLOCK = "Na počítači je nejspíš špatně nastavené datum nebo čas. Opravte je prosím a zkuste to znovu."


def agent(server, prefix=None):
    return winerun.run_agent(["-server", server, "-lang", "cs", "-no-browser"], prefix=prefix, timeout=TIMEOUT)


class SessionToken(unittest.TestCase):
    def test_a_token_that_is_not_visible_ascii_ends_the_run(self):
        for name, token in [("CR LF and a header", "tok\r\nX-Injected: 1"), ("NUL", "tok\u0000cut"),
                            ("space", "tok en"), ("too long", "t" * 5000)]:
            with self.subTest(name):
                svc = Loopback(token)
                self.addCleanup(svc.stop)
                r = agent(svc.url)
                text = flat(r.stdout.decode("utf-8", "replace"))
                self.assertEqual(r.code, 1, text)
                self.assertIn(CONNECT + " Podrobnost pro technika: the server sent an incomplete session", text)
                self.assertNotIn("TK-1", text)
                self.assertEqual(["/api/v1/sessions"], [path for path, _ in svc.requests], svc.requests)
                self.assertFalse(any("X-Injected" in headers for _, headers in svc.requests), svc.requests)


class CertificateDates(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="network-dates-", dir=winerun.BUILD_DIR)
        self.addCleanup(shutil.rmtree, self.tmp, True)

    def serve(self, start, end):
        """The reference service over HTTPS with a certificate for 127.0.0.1 valid from start to
        end (YYYYMMDDHHMMSSZ) under a new authority; the authority's PEM path and the address."""
        ca, cert, key = dated_cert(self.tmp, "127.0.0.1", start, end)
        svc = Service("--tls-cert", cert, "--tls-key", key)
        self.addCleanup(svc.stop)
        return ca, svc.url

    def test_an_untrusted_chain_outside_its_dates_is_an_untrusted_server(self):
        for name, (start, end) in [("expired", ("20200101000000Z", "20200201000000Z")),
                                   ("not yet valid", ("20900101000000Z", "20900201000000Z"))]:
            with self.subTest(name):
                _, url = self.serve(start, end)
                r = agent(url)
                text = flat(r.stdout.decode("utf-8", "replace"))
                self.assertEqual(r.code, 1, text)
                self.assertIn(CONNECT + " Podrobnost pro technika: POST " + url + "/api/v1/sessions: tls: failed to "
                              "verify certificate: x509: certificate signed by unknown authority", text)
                self.assertNotIn(CLOCK, text)

    def test_a_trusted_chain_outside_its_dates_is_a_wrong_clock(self):
        ca, url = self.serve("20900101000000Z", "20900201000000Z")
        prefix = winerun.new_prefix("network-dates", "win64")
        trust_root(prefix, ca)
        r = agent(url, prefix=prefix)
        text = flat(r.stdout.decode("utf-8", "replace"))
        self.assertEqual(r.code, 1, text)
        self.assertIn(CLOCK, text)
        self.assertIn("expired or is not yet valid", text)


CA_CONFIG = """[ca]
default_ca = test
[test]
dir = .
database = index.txt
new_certs_dir = .
serial = serial
default_md = sha256
policy = any
copy_extensions = copy
unique_subject = no
[any]
commonName = supplied
"""


def dated_cert(folder, host, start, end):
    """A certificate authority and a server certificate for the address host valid from start to
    end under it; their PEM paths and the key's."""
    with open(os.path.join(folder, "ca.cnf"), "w") as f:
        f.write(CA_CONFIG)
    open(os.path.join(folder, "index.txt"), "w").close()
    with open(os.path.join(folder, "serial"), "w") as f:
        f.write("01\n")
    server_request(folder, host, "Dated Test CA", 36500)
    openssl(folder, "ca", "-batch", "-config", "ca.cnf", "-cert", "ca.pem", "-keyfile", "ca.key", "-in", "server.csr",
            "-out", "server.pem", "-startdate", start, "-enddate", end, "-extfile", "ext")
    return [os.path.join(folder, n) for n in ("ca.pem", "server.pem", "server.key")]


if __name__ == "__main__":
    unittest.main()
