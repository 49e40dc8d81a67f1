"""The upload page for a document saved with -offline -out: the same checks
and limits as the upload endpoint, and the same report page."""

import gzip
import json
from urllib.parse import urlsplit

from vadrelo_service.config import Config, Faults

from .support import ServiceCase
from .test_limits import exact_document
from .test_rules import HEALTHY

LIMIT = 256 * 1024
BOUNDARY = "----vadreloform7MA4YWxkTrZu0gW"


def form(document, locale="cs", filename="report.json"):
    parts = [f'--{BOUNDARY}\r\nContent-Disposition: form-data; name="locale"\r\n\r\n{locale}\r\n'.encode(),
             f'--{BOUNDARY}\r\nContent-Disposition: form-data; name="document"; filename="{filename}"\r\n'
             f"Content-Type: application/octet-stream\r\n\r\n".encode() + document + b"\r\n",
             f"--{BOUNDARY}--\r\n".encode()]
    return b"".join(parts)


class UploadPageTest(ServiceCase):
    def config(self):
        return Config(port=0, quiet=True, max_body=LIMIT, faults=Faults())

    def send(self, body, content_type=f"multipart/form-data; boundary={BOUNDARY}"):
        return self.request("POST", "/upload", body, {"Content-Type": content_type})

    def test_the_form_is_plain_html(self):
        for query, lang in (("", "cs"), ("?lang=sk", "sk")):
            with self.subTest(lang):
                answer = self.request("GET", "/upload" + query)
                self.assertEqual(200, answer.status)
                text = answer.body.decode()
                self.assertIn(f'<html lang="{lang}">', text)
                self.assertIn('enctype="multipart/form-data"', text)
                self.assertNotIn("<script", text)
                self.assertIn("default-src 'none'", answer.headers["Content-Security-Policy"])

    def test_saved_documents_give_the_report_page(self):
        raw = json.dumps(HEALTHY, ensure_ascii=False).encode()
        cases = [("raw, Czech", raw, "cs", "Zpráva o stavu počítače"),
                 ("gzip, Slovak", gzip.compress(raw), "sk", "Správa o stave počítača"),
                 ("exactly the limit", gzip.compress(exact_document(LIMIT)), "cs", "Zpráva o stavu počítače")]
        for name, document, locale, title in cases:
            with self.subTest(name):
                answer = self.send(form(document, locale))
                self.assertEqual(303, answer.status, answer.body[:300])
                location = answer.headers["Location"]
                self.assertRegex(location, r"^/reports/[A-Z0-9]{4}-[A-Z0-9]{4}/[A-Za-z0-9_-]+$")
                shown = self.request("GET", urlsplit(location).path)
                self.assertEqual(200, shown.status)
                self.assertIn(title, shown.body.decode())
                self.assertIn(f'lang="{locale}"', shown.body.decode())

    def test_bad_files_are_refused_with_a_page(self):
        bomb = gzip.compress(b"\0" * (64 * 1024 * 1024), 9)
        cases = [("not json", form(b"hello"), None, 400, "nelze použít"),
                 ("json array", form(b"[1]"), None, 400, "nelze použít"),
                 ("truncated gzip", form(gzip.compress(b'{"a": 1}')[:-6]), None, 400, "nelze použít"),
                 ("one byte over", form(exact_document(LIMIT + 1)), None, 413, "příliš velký"),
                 ("gzip over the limit", form(gzip.compress(exact_document(LIMIT + 1))), None, 413, "příliš velký"),
                 ("bomb", form(bomb), None, 413, "příliš velký"),
                 ("no form", b"{}", "application/json", 415, None),
                 ("no end", form(b"{}")[:-8], None, 400, "nelze použít")]
        for name, body, content_type, status, text in cases:
            with self.subTest(name):
                answer = self.send(body, content_type) if content_type else self.send(body)
                self.assertEqual(status, answer.status, answer.body[:300])
                if text:
                    self.assertIn(text, answer.body.decode())
                    self.assertIn("default-src 'none'", answer.headers["Content-Security-Policy"])


class UploadPageLimitTest(ServiceCase):
    def config(self):
        return Config(port=0, quiet=True, address_sessions=1, faults=Faults())

    def test_the_address_limit_applies(self):
        raw = json.dumps(HEALTHY).encode()
        self.assertEqual(303, self.request("POST", "/upload", form(raw),
                                           {"Content-Type": f"multipart/form-data; boundary={BOUNDARY}"}).status)
        again = self.request("POST", "/upload", form(raw),
                             {"Content-Type": f"multipart/form-data; boundary={BOUNDARY}"})
        self.assertEqual(429, again.status)
        self.assertIn("vytížená", again.body.decode())
        self.assertGreaterEqual(int(again.headers["Retry-After"]), 1)
