"""Signing the release program: a throwaway code-signing certificate made here signs a copy,
osslsigncode verifies the signature, and the signed copy still runs under Wine."""
import os
import shutil
import subprocess
import tempfile
import unittest

import winerun
from test_online import openssl

SIGN = os.path.join(winerun.SOURCE_DIR, "scripts", "sign")


class Signing(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="sign-", dir=winerun.BUILD_DIR)
        openssl(cls.tmp, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Vadrelo Test Signer",
                "-addext", "extendedKeyUsage=codeSigning", "-addext", "keyUsage=critical,digitalSignature",
                "-keyout", "key.pem", "-out", "cert.pem")
        openssl(cls.tmp, "pkcs12", "-export", "-in", "cert.pem", "-inkey", "key.pem", "-passout", "pass:s3cret word",
                "-out", "signer.p12")
        cls.exe = os.path.join(cls.tmp, "vadrelo-agent.exe")
        shutil.copy(winerun.AGENT, cls.exe)
        with open(cls.exe, "rb") as f:
            cls.unsigned = f.read()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, True)

    def sign(self, out, *args, env=None):
        e = dict(os.environ)
        e.update(env or {})
        r = subprocess.run([SIGN, "-in", self.exe, "-out", out] + list(args), env=e, capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stderr)
        return r

    def verify(self, path):
        return subprocess.run(["osslsigncode", "verify", "-CAfile", os.path.join(self.tmp, "cert.pem"), "-in", path],
                              capture_output=True, text=True)

    def test_signed_copy_verifies_and_runs(self):
        cases = [
            ("pem", ["-cert", os.path.join(self.tmp, "cert.pem"), "-key", os.path.join(self.tmp, "key.pem")], {}),
            ("p12", ["-pkcs12", os.path.join(self.tmp, "signer.p12")], {"VADRELO_SIGN_PASSWORD": "s3cret word"}),
        ]
        for name, args, env in cases:
            with self.subTest(name):
                out = os.path.join(self.tmp, "signed-%s.exe" % name)
                self.sign(out, *args, env=env)
                v = self.verify(out)
                self.assertEqual(v.returncode, 0, v.stdout + v.stderr)
                self.assertIn("Signature verification: ok", v.stdout)
                r = winerun.run_exe(out, ["-version"])
                self.assertEqual(r.code, 0, r)
                self.assertTrue(r.stdout.startswith(b"vadrelo-agent "), r)
        # The unsigned program, whose bytes the reproducibility test compares, stays as it was.
        with open(self.exe, "rb") as f:
            self.assertEqual(f.read(), self.unsigned)

    def test_unsigned_copy_does_not_verify(self):
        self.assertNotEqual(self.verify(self.exe).returncode, 0)

    def test_refusals(self):
        cases = [
            ("no key", ["-cert", os.path.join(self.tmp, "cert.pem")], {}, "usage"),
            ("no password", ["-pkcs12", os.path.join(self.tmp, "signer.p12")], {}, "VADRELO_SIGN_PASSWORD"),
            ("wrong password", ["-pkcs12", os.path.join(self.tmp, "signer.p12")], {"VADRELO_SIGN_PASSWORD": "x"},
             "could not sign"),
        ]
        for name, args, env, message in cases:
            with self.subTest(name):
                out = os.path.join(self.tmp, "refused.exe")
                e = {k: v for k, v in os.environ.items() if k != "VADRELO_SIGN_PASSWORD"}
                e.update(env)
                r = subprocess.run([SIGN, "-in", self.exe, "-out", out] + args, env=e, capture_output=True, text=True)
                self.assertNotEqual(r.returncode, 0, r.stdout)
                self.assertIn(message, r.stderr)
                self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    unittest.main()
