"""Runs a service in-process on a free loopback port and talks to it."""

import gzip
import http.client
import json
import threading
import unittest
from urllib.parse import urlsplit

from vadrelo_service.config import Config, Faults
from vadrelo_service.httpd import Server

HELLO = {"agent": {"build": "dev", "version": "1.0.0"}, "locale": "cs", "os_family": "11"}


class Answer:
    def __init__(self, status, headers, body):
        self.status, self.headers, self.body = status, headers, body

    def json(self):
        return json.loads(self.body.decode("utf-8"))

    @property
    def error_code(self):
        return self.json()["error"]["code"]


class ServiceCase(unittest.TestCase):
    """Each test gets its own service; override config() for fault switches."""

    def config(self):
        return Config(port=0, quiet=True, faults=Faults())

    def setUp(self):
        self.server = Server(self.config())
        self.thread = threading.Thread(target=self.server.serve_forever, kwargs={"poll_interval": 0.05},
                                       daemon=True)
        self.thread.start()
        self.addCleanup(self._stop)

    def _stop(self):
        self.server.shutdown()
        self.server.server_close()
        self.thread.join(5)

    @property
    def port(self):
        return self.server.server_address[1]

    def request(self, method, path, body=None, headers=None, connection=None):
        conn = connection or http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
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
