import gzip
import json
import time
import tracemalloc

from vadrelo_service.bodies import BodyError, inflate
from vadrelo_service.config import Config, Faults

from .support import ServiceCase
from .test_rules import HEALTHY

LIMIT = 64 * 1024


def exact_document(size):
    """A JSON object of exactly size bytes."""
    base = json.dumps({"pad": ""}).encode()
    return json.dumps({"pad": "x" * (size - len(base))}).encode()


class UploadLimitTest(ServiceCase):
    def config(self):
        return Config(port=0, quiet=True, max_body=LIMIT, faults=Faults())

    def test_bodies(self):
        good = json.dumps(HEALTHY).encode()
        gz = gzip.compress(good)
        cases = [
            ("exactly the limit", gzip.compress(exact_document(LIMIT)), {}, 202, None),
            ("one byte over the limit", gzip.compress(exact_document(LIMIT + 1)), {}, 413, "payload_too_large"),
            ("compressed body over the limit", b"\0" * (LIMIT + 1), {}, 413, "payload_too_large"),
            ("not compressed", good, {"Content-Encoding": None}, 415, "unsupported_encoding"),
            ("other encoding", gz, {"Content-Encoding": "br"}, 415, "unsupported_encoding"),
            ("not json type", gz, {"Content-Type": "text/plain"}, 415, "unsupported_media_type"),
            ("not gzip", b"plain text", {}, 400, "bad_request"),
            ("truncated gzip", gz[: len(gz) // 2], {}, 400, "bad_request"),
            ("data after gzip", gz + b"more", {}, 400, "bad_request"),
            ("gzip of non-json", gzip.compress(b"<html>"), {}, 400, "bad_request"),
            ("gzip of a json array", gzip.compress(b"[1,2]"), {}, 400, "bad_request"),
            ("gzip of invalid utf-8", gzip.compress(b'{"a":"\xff"}'), {}, 400, "bad_request"),
            ("deep nesting", gzip.compress(b"[" * 60000), {}, 400, "bad_request"),
        ]
        for name, body, headers, status, code in cases:
            with self.subTest(name):
                answer = self.upload(self.create(), None, raw=body, headers=headers)
                self.assertEqual(status, answer.status, answer.body[:200])
                if code:
                    self.assertEqual(code, answer.error_code)

    def test_rejected_upload_can_be_retried(self):
        session = self.create()
        self.assertEqual(400, self.upload(session, None, raw=b"junk").status)
        self.assertEqual(202, self.upload(session, HEALTHY).status)


class BombTest(ServiceCase):
    def test_decompression_bomb_is_refused_cheaply(self):
        bomb = gzip.compress(b"\0" * (128 * 1024 * 1024), 9)  # 128 MiB in about 128 KiB
        self.assertLess(len(bomb), 1024 * 1024)
        start = time.monotonic()
        answer = self.upload(self.create(), None, raw=bomb)
        self.assertEqual(413, answer.status)
        self.assertEqual("payload_too_large", answer.error_code)
        self.assertLess(time.monotonic() - start, 20)

    def test_inflate_holds_at_most_the_limit(self):
        bomb = gzip.compress(b"\0" * (64 * 1024 * 1024), 9)
        tracemalloc.start()
        try:
            with self.assertRaises(BodyError) as caught:
                inflate([bomb[i:i + 65536] for i in range(0, len(bomb), 65536)], 1024 * 1024)
            peak = tracemalloc.get_traced_memory()[1]
        finally:
            tracemalloc.stop()
        self.assertEqual(413, caught.exception.status)
        self.assertLess(peak, 8 * 1024 * 1024)


class UploadMemoryTest(ServiceCase):
    """Uploads share a memory budget: beyond it one waits, then gets 503;
    an upload alone always fits, however large within the size limit."""

    def config(self):
        return Config(port=0, quiet=True, max_body=8 * 1024 * 1024, upload_memory=1024 * 1024, upload_wait=0.5, workers=1,
                      faults=Faults())

    def test_budget(self):
        import base64
        import os
        import socket
        import zlib
        self.assertEqual(202, self.upload(self.create(), None,
                                          raw=gzip.compress(exact_document(3 * 1024 * 1024))).status)
        # One upload stalls with most of 950 KiB inflated: another one does not fit beside it.
        holder = self.create()
        packer = zlib.compressobj(wbits=16 + zlib.MAX_WBITS)
        noise = base64.b64encode(os.urandom(950 * 768))
        head = packer.compress(b'{"pad": "' + noise) + packer.flush(zlib.Z_SYNC_FLUSH)
        tail = packer.compress(b'"}') + packer.flush()
        sock = socket.create_connection(("127.0.0.1", self.port), timeout=20)
        self.addCleanup(sock.close)
        sock.sendall(b"POST /api/v1/sessions/" + holder["session_code"].encode() + b"/diagnostics HTTP/1.1\r\n"
                     b"Host: x\r\nContent-Type: application/json\r\nContent-Encoding: gzip\r\n"
                     b"Authorization: Bearer " + holder["token"].encode() + b"\r\n" +
                     f"Content-Length: {len(head) + len(tail)}\r\n\r\n".encode() + head)
        time.sleep(0.5)
        refused = self.upload(self.create(), None, raw=gzip.compress(exact_document(300 * 1024)))
        self.assertEqual(503, refused.status, refused.body[:200])
        self.assertEqual("unavailable", refused.error_code)
        self.assertIsNotNone(refused.headers["Retry-After"])
        sock.sendall(tail)
        self.assertTrue(sock.makefile("rb").readline().startswith(b"HTTP/1.1 202 "))
        # with the budget free again the same upload goes through
        self.assertEqual(202, self.upload(self.create(), None, raw=gzip.compress(exact_document(300 * 1024))).status)
