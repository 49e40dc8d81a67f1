"""Sessions and reports survive restarts and are shared by instances on one
PostgreSQL; limits refuse new sessions without touching existing ones."""

import http.client
import json
import multiprocessing
import os
import socket
import tempfile
import threading
import time
import unittest

from vadrelo_service import storage
from vadrelo_service.config import Config, Faults

from .support import HELLO, Postgres, Running, ServiceCase
from .test_rules import HEALTHY


def hello(locale):
    return dict(HELLO, locale=locale)


class RestartTest(ServiceCase):
    def test_kill_between_upload_and_poll_loses_nothing(self):
        session = self.create(hello("sk"))
        self.assertEqual(202, self.upload(session, HEALTHY).status)
        self.service.kill()
        self.service = self.start()
        self.assertEqual("processing", self.poll(session).json()["status"])
        done = self.poll_until_done(session)
        self.assertEqual("ready", done["status"], done)
        self.assertEqual(7, len(done["report"]["sections"]))
        shown = self.page(session["report_url"])
        self.assertEqual(200, shown.status)
        self.assertIn('lang="sk"', shown.body.decode())

    def test_kill_before_upload_keeps_the_session(self):
        session = self.create()
        self.service.kill()
        self.service = self.start()
        self.assertEqual("waiting", self.poll(session).json()["status"])
        self.assertEqual(202, self.upload(session, HEALTHY).status)
        self.assertEqual("ready", self.poll_until_done(session)["status"])

    def test_sigterm_drains_a_request_in_flight(self):
        session = self.create()
        body = __import__("gzip").compress(json.dumps(HEALTHY).encode())
        sock = socket.create_connection(("127.0.0.1", self.port), timeout=20)
        self.addCleanup(sock.close)
        sock.sendall(b"POST /api/v1/sessions/" + session["session_code"].encode() + b"/diagnostics HTTP/1.1\r\n"
                     b"Host: x\r\nContent-Type: application/json\r\nContent-Encoding: gzip\r\n"
                     b"Authorization: Bearer " + session["token"].encode() + b"\r\n" +
                     f"Content-Length: {len(body)}\r\n\r\n".encode() + body[:100])
        time.sleep(0.5)
        stopped = []
        stopper = threading.Thread(target=lambda: stopped.append(self.service.stop()))
        stopper.start()
        time.sleep(0.5)
        sock.sendall(body[100:])
        reply = sock.makefile("rb").readline()
        stopper.join(30)
        self.assertTrue(reply.startswith(b"HTTP/1.1 202 "), reply)
        self.assertEqual([0], stopped)
        self.service = self.start()
        self.assertEqual("ready", self.poll_until_done(session)["status"])


class AddressLimitTest(ServiceCase):
    LIMIT = 300

    def config(self):
        return Config(port=0, quiet=True, address_sessions=self.LIMIT, faults=Faults())

    def test_a_flood_from_one_address_is_refused_and_harms_nobody(self):
        kept = self.create()
        self.assertEqual(202, self.upload(kept, HEALTHY).status)
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        self.addCleanup(conn.close)
        statuses, retry = [], set()
        for _ in range(1000):
            answer = self.request("POST", "/api/v1/sessions", json.dumps(HELLO).encode(),
                                  {"Content-Type": "application/json"}, connection=conn)
            statuses.append(answer.status)
            if answer.status == 429:
                self.assertEqual("too_many_sessions", answer.error_code)
                retry.add(int(answer.headers["Retry-After"]))
        self.assertEqual(self.LIMIT - 1, statuses.count(201), "sessions granted from one address")
        self.assertEqual(1000 - self.LIMIT + 1, statuses.count(429))
        self.assertTrue(retry and min(retry) >= 1, retry)
        self.assertEqual("ready", self.poll_until_done(kept)["status"])
        self.assertEqual(200, self.page(kept["report_url"]).status)
        # another address is served as before
        other = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10, source_address=("127.0.0.2", 0))
        self.addCleanup(other.close)
        self.assertEqual(201, self.request("POST", "/api/v1/sessions", json.dumps(HELLO).encode(),
                                           {"Content-Type": "application/json"}, connection=other).status)


class OpenSessionsLimitTest(ServiceCase):
    def config(self):
        return Config(port=0, quiet=True, open_sessions=3, faults=Faults())

    def test_beyond_the_limit_new_sessions_get_503(self):
        first = [self.create() for _ in range(3)]
        time.sleep(1.2)  # each worker counts again at most once a second
        refused = self.request("POST", "/api/v1/sessions", json.dumps(HELLO).encode(),
                               {"Content-Type": "application/json"})
        self.assertEqual(503, refused.status)
        self.assertEqual("unavailable", refused.error_code)
        self.assertGreaterEqual(int(refused.headers["Retry-After"]), 1)
        for session in first:
            self.assertEqual("waiting", self.poll(session).json()["status"])


class SlowSenderTest(ServiceCase):
    def config(self):
        return Config(port=0, quiet=True, request_timeout=2.0, threads=8, faults=Faults())

    def test_slow_senders_are_cut_off_while_others_are_served(self):
        drippers = []
        for _ in range(6):
            sock = socket.create_connection(("127.0.0.1", self.port), timeout=15)
            self.addCleanup(sock.close)
            sock.sendall(b"POST /api/v1/sessions HTTP/1.1\r\nHost: x\r\n")
            drippers.append(sock)
        started = time.monotonic()
        cut = [False] * len(drippers)
        served = 0
        while not all(cut) and time.monotonic() - started < 12:
            for i, sock in enumerate(drippers):
                if cut[i]:
                    continue
                try:
                    sock.sendall(b"X-Drip: 1\r\n")
                    sock.setblocking(False)
                    try:
                        cut[i] = sock.recv(4096) == b""
                    except BlockingIOError:
                        pass
                    finally:
                        sock.setblocking(True)
                except OSError:
                    cut[i] = True
            session = self.create()
            self.assertEqual(202, self.upload(session, HEALTHY).status)
            served += 1
            time.sleep(0.2)
        self.assertTrue(all(cut), f"slow senders still connected after 12 s: {cut}")
        self.assertGreater(served, 3)


class ExpiryTest(ServiceCase):
    def config(self):
        return Config(port=0, quiet=True, report_days=1.0 / 86400, faults=Faults())

    def test_an_expired_link_says_so_in_the_session_language(self):
        cases = [("sk", "Platnosť tejto správy vypršala"), ("cs", "Platnost této zprávy vypršela")]
        sessions = []
        for locale, _ in cases:
            session = self.create(hello(locale))
            self.assertEqual(202, self.upload(session, HEALTHY).status)
            self.assertEqual(200, self.page(session["report_url"]).status)
            sessions.append(session)
        time.sleep(1.3)
        for (locale, text), session in zip(cases, sessions):
            with self.subTest(locale):
                shown = self.page(session["report_url"])
                self.assertEqual(410, shown.status)
                self.assertIn(text, shown.body.decode())
                self.assertIn(f'lang="{locale}"', shown.body.decode())
                self.assertIn("default-src 'none'", shown.headers["Content-Security-Policy"])
                self.assertEqual("session_expired", self.poll(session).error_code)
        lost = self.page(sessions[0]["report_url"][:-4] + "abcd")
        self.assertEqual(404, lost.status)
        self.assertIn("Túto správu sme nenašli", lost.body.decode())
        self.assertIn("Tuto zprávu jsme nenašli", lost.body.decode())


class SweepTest(ServiceCase):
    def config(self):
        self.kept = os.path.join(self.data, "kept")
        return Config(port=0, quiet=True, report_days=0.5 / 86400, forget_days=0.5 / 86400,
                      keep_uploads=self.kept, keep_uploads_days=0.5 / 86400, sweep_interval=0.3, faults=Faults())

    def test_rows_and_kept_documents_past_their_time_are_deleted(self):
        session = self.create()
        self.assertEqual(202, self.upload(session, HEALTHY).status)
        self.assertEqual([session["session_code"] + ".json"], os.listdir(self.kept))
        for _ in range(50):
            if self.page(session["report_url"]).status == 404 and not os.listdir(self.kept):
                break
            time.sleep(0.1)
        self.assertEqual(404, self.page(session["report_url"]).status)
        self.assertEqual("session_not_found", self.poll(session).error_code)
        self.assertEqual([], os.listdir(self.kept))


def start_instance(data, start, errors):
    start.wait()
    db = storage.Database("", data)
    try:
        db.migrate()
        db.create("cs", f"client {os.getpid()}")
    except Exception as error:
        errors.put(repr(error))
    finally:
        db.close()


class SimultaneousStartTest(unittest.TestCase):
    def test_instances_starting_at_once_on_a_new_database_all_start(self):
        # Processes, since SQLite's file locks only collide between processes;
        # each round a new file, since the switch to WAL is where they collide.
        context = multiprocessing.get_context("fork")
        for _ in range(10):
            with tempfile.TemporaryDirectory() as data:
                start, errors = context.Barrier(6), context.Queue()
                instances = [context.Process(target=start_instance, args=(data, start, errors)) for _ in range(6)]
                for p in instances:
                    p.start()
                for p in instances:
                    p.join(30)
                self.assertEqual([0] * 6, [p.exitcode for p in instances])
                self.assertTrue(errors.empty(), errors.get() if not errors.empty() else "")


@unittest.skipIf(Postgres.missing(), Postgres.missing() or "")
class PostgresTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pg = Postgres()

    @classmethod
    def tearDownClass(cls):
        cls.pg.remove()

    def instance(self):
        service = Running("--database", self.pg.url)
        self.addCleanup(service.stop)
        return service

    def call(self, service, method, path, body=None, headers=None):
        conn = http.client.HTTPConnection("127.0.0.1", service.port, timeout=20)
        try:
            conn.request(method, path, body=body, headers=headers or {})
            response = conn.getresponse()
            return response.status, response.headers, response.read()
        finally:
            conn.close()

    def create(self, service):
        status, _, body = self.call(service, "POST", "/api/v1/sessions", json.dumps(HELLO).encode(),
                                    {"Content-Type": "application/json"})
        self.assertEqual(201, status, body)
        return json.loads(body)

    def test_two_instances_share_sessions_and_reports(self):
        one, two = self.instance(), self.instance()
        session = self.create(one)
        auth = {"Authorization": "Bearer " + session["token"]}
        status, _, _ = self.call(one, "POST", f"/api/v1/sessions/{session['session_code']}/diagnostics",
                                 __import__("gzip").compress(json.dumps(HEALTHY).encode()),
                                 dict(auth, **{"Content-Type": "application/json", "Content-Encoding": "gzip"}))
        self.assertEqual(202, status)
        seen = []
        for _ in range(5):
            status, _, body = self.call(two, "GET", f"/api/v1/sessions/{session['session_code']}/report",
                                        headers=auth)
            self.assertEqual(200, status, body)
            seen.append(json.loads(body)["status"])
            if seen[-1] == "ready":
                break
        self.assertEqual(["processing", "ready"], seen)
        path = "/" + session["report_url"].split("/", 3)[3]
        status, _, page = self.call(two, "GET", path)
        self.assertEqual(200, status)
        self.assertIn("Zpráva o stavu počítače", page.decode())
        status, _, _ = self.call(two, "GET", "/readyz")
        self.assertEqual(200, status)

    def test_database_gone_gives_503_and_a_retry_then_succeeds(self):
        service = self.instance()
        self.create(service)
        self.pg.stop()
        try:
            status, headers, body = self.call(service, "POST", "/api/v1/sessions", json.dumps(HELLO).encode(),
                                              {"Content-Type": "application/json"})
            self.assertEqual(503, status, body)
            self.assertEqual("unavailable", json.loads(body)["error"]["code"])
            self.assertGreaterEqual(int(headers["Retry-After"]), 1)
            self.assertEqual(503, self.call(service, "GET", "/readyz")[0])
            self.assertEqual(200, self.call(service, "GET", "/healthz")[0])
        finally:
            self.pg.start()
        self.create(service)  # the agent's retry after Retry-After
        self.assertEqual(200, self.call(service, "GET", "/readyz")[0])
