import gzip
import http.client
import json
import os
import re
import shutil
import socket
import tempfile
import threading
import time

from vadrelo_service.config import Config, Faults

from .support import HELLO, ServiceCase
from .test_rules import HEALTHY

CODE = re.compile(r"^[A-Za-z0-9-]{1,32}$")


class SessionTest(ServiceCase):
    def test_create_session(self):
        session = self.create()
        self.assertRegex(session["session_code"], CODE)
        self.assertGreaterEqual(len(session["token"]), 32)
        self.assertEqual(1000, session["poll_interval_ms"])
        self.assertTrue(session["report_url"].startswith(f"http://127.0.0.1:{self.port}/reports/"),
                        session["report_url"])
        self.assertNotEqual(self.create()["session_code"], session["session_code"])

    def test_bad_session_requests(self):
        json_type = {"Content-Type": "application/json"}
        cases = [
            ("not json", b"{", json_type, 400, "bad_request"),
            ("array", b"[]", json_type, 400, "bad_request"),
            ("agent missing", json.dumps({"locale": "cs", "os_family": "11"}).encode(), json_type, 400,
             "bad_request"),
            ("version a number", json.dumps(dict(HELLO, agent={"build": "dev", "version": 1})).encode(),
             json_type, 400, "bad_request"),
            ("text body", json.dumps(HELLO).encode(), {"Content-Type": "text/plain"}, 415,
             "unsupported_media_type"),
            ("too large", b" " * (64 * 1024 + 1), json_type, 413, "payload_too_large"),
        ]
        for name, body, headers, status, code in cases:
            with self.subTest(name):
                answer = self.request("POST", "/api/v1/sessions", body, headers)
                self.assertEqual(status, answer.status, answer.body)
                self.assertEqual(code, answer.error_code)
                self.assertTrue(answer.json()["error"]["message"])

    def test_wrong_method_and_unknown_paths(self):
        cases = [
            ("GET", "/api/v1/sessions", 405, "method_not_allowed"),
            ("DELETE", "/api/v1/sessions/ABCD/report", 405, "method_not_allowed"),
            ("GET", "/api/v1/sessions/ABCD/diagnostics", 405, "method_not_allowed"),
            ("GET", "/api/v1/other", 404, "not_found"),
            ("GET", "/api/v1/sessions/bad_code/report", 404, "not_found"),
            ("GET", "/", 404, "not_found"),
        ]
        for method, path, status, code in cases:
            with self.subTest(f"{method} {path}"):
                answer = self.request(method, path)
                self.assertEqual(status, answer.status)
                self.assertEqual(code, answer.error_code)

    def test_locale_of_session_sets_report_language(self):
        session = self.create(dict(HELLO, locale="sk"))
        self.assertEqual(202, self.upload(session, HEALTHY).status)
        self.assertEqual("sk", self.poll_until_done(session)["report"]["language"])


class ReportFlowTest(ServiceCase):
    def test_waiting_processing_ready(self):
        session = self.create()
        self.assertEqual({"status": "waiting"}, self.poll(session).json())
        answer = self.upload(session, HEALTHY)
        self.assertEqual(202, answer.status, answer.body)
        self.assertEqual({"status": "processing"}, self.poll(session).json())
        ready = self.poll(session).json()
        self.assertEqual("ready", ready["status"])
        self.assertEqual("green", ready["report"]["overall"])
        self.assertEqual(7, len(ready["report"]["sections"]))

    def test_second_upload_is_409(self):
        session = self.create()
        self.assertEqual(202, self.upload(session, HEALTHY).status)
        again = self.upload(session, HEALTHY)
        self.assertEqual(409, again.status)
        self.assertEqual("already_uploaded", again.error_code)

    def test_unknown_session(self):
        answer = self.poll({"session_code": "NOPE-1234", "token": "x"})
        self.assertEqual(404, answer.status)
        self.assertEqual("session_not_found", answer.error_code)

    def test_keep_alive_also_after_a_rejected_body(self):
        session = self.create()
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        self.addCleanup(conn.close)
        for _ in range(2):
            self.assertEqual(200, self.request("GET", f"/api/v1/sessions/{session['session_code']}/report",
                                               headers={"Authorization": "Bearer " + session["token"]},
                                               connection=conn).status)
        self.assertEqual(202, self.upload(session, HEALTHY).status)
        body = json.dumps(HEALTHY).encode()
        conn.request("POST", f"/api/v1/sessions/{session['session_code']}/diagnostics", body,
                     {"Content-Type": "application/json", "Content-Encoding": "gzip",
                      "Authorization": "Bearer " + session["token"]})
        response = conn.getresponse()
        response.read()
        self.assertEqual(409, response.status)
        self.assertNotIn("close", (response.headers["Connection"] or "").lower())
        self.assertEqual(200, self.request("GET", f"/api/v1/sessions/{session['session_code']}/report",
                                           headers={"Authorization": "Bearer " + session["token"]},
                                           connection=conn).status)

    def test_body_beyond_the_limit_closes_the_connection(self):
        session = self.create()
        with socket.create_connection(("127.0.0.1", self.port), timeout=10) as sock:
            sock.sendall(b"POST /api/v1/sessions/" + session["session_code"].encode() +
                         b"/diagnostics HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                         b"Content-Encoding: gzip\r\nContent-Length: 999999999999\r\nAuthorization: Bearer " +
                         session["token"].encode() + b"\r\n\r\n")
            reply = sock.makefile("rb").read()  # ends: the server closed the connection
        self.assertTrue(reply.startswith(b"HTTP/1.1 413 "), reply[:80])
        self.assertIn(b"Connection: close", reply)

    def test_missing_length_and_chunked_bodies(self):
        session = self.create()
        for name, framing in [("no length", b""), ("chunked", b"Transfer-Encoding: chunked\r\n")]:
            with self.subTest(name):
                with socket.create_connection(("127.0.0.1", self.port), timeout=10) as sock:
                    sock.sendall(b"POST /api/v1/sessions/" + session["session_code"].encode() +
                                 b"/diagnostics HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                                 b"Content-Encoding: gzip\r\nAuthorization: Bearer " +
                                 session["token"].encode() + b"\r\n" + framing + b"\r\n")
                    reply = sock.makefile("rb").readline()
                self.assertTrue(reply.startswith(b"HTTP/1.1 411 "), reply[:80])

    def test_report_page(self):
        session = self.create()
        pending = self.page(session["report_url"])
        self.assertEqual(200, pending.status)
        self.assertIn(b'http-equiv="refresh"', pending.body)
        self.upload(session, HEALTHY)
        ready = self.page(session["report_url"])
        self.assertEqual("text/html; charset=utf-8", ready.headers["Content-Type"])
        self.assertIn("Počítač je v dobrém stavu.", ready.body.decode())
        self.assertIn("default-src 'none'", ready.headers["Content-Security-Policy"])
        wrong = self.page(session["report_url"][:-3] + "xyz")
        self.assertEqual(404, wrong.status)


class ExpiryTest(ServiceCase):
    def config(self):
        return Config(port=0, quiet=True, session_ttl=0.2, faults=Faults())

    def test_expired_session_is_410(self):
        session = self.create()
        time.sleep(0.3)
        answer = self.poll(session)
        self.assertEqual(410, answer.status)
        self.assertEqual("session_expired", answer.error_code)


class ConnectionLimitTest(ServiceCase):
    def config(self):
        return Config(port=0, quiet=True, max_connections=2, workers=1, faults=Faults())

    def test_connections_beyond_the_limit_wait_and_are_served(self):
        idle = [socket.create_connection(("127.0.0.1", self.port), timeout=10) for _ in range(2)]
        for sock in idle:
            self.addCleanup(sock.close)
        time.sleep(0.2)
        answers = []
        waiting = threading.Thread(target=lambda: answers.append(self.create()))
        waiting.start()
        time.sleep(0.5)
        self.assertTrue(waiting.is_alive() and not answers, "a connection beyond the limit was served")
        for sock in idle:
            sock.close()
        waiting.join(15)
        self.assertEqual(1, len(answers), "the waiting connection was not served once a slot was free")
        self.assertIn("token", answers[0])


class KeepUploadsTest(ServiceCase):
    def config(self):
        self.kept = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.kept, True)
        return Config(port=0, quiet=True, keep_uploads=self.kept, faults=Faults())

    def test_received_document_is_kept_as_sent(self):
        session = self.create()
        body = json.dumps(HEALTHY, ensure_ascii=False).encode("utf-8")
        self.assertEqual(202, self.upload(session, None, raw=gzip.compress(body)).status)
        with open(os.path.join(self.kept, session["session_code"] + ".json"), "rb") as f:
            self.assertEqual(body, f.read())
        # A rejected upload leaves nothing behind.
        self.assertEqual(409, self.upload(session, HEALTHY).status)
        self.assertEqual([session["session_code"] + ".json"], os.listdir(self.kept))
