"""Health, readiness, metrics and the request log."""

import json

from .support import HELLO, Running, ServiceCase
from .test_rules import HEALTHY


class OperationsTest(ServiceCase):
    def test_health_readiness_and_metrics(self):
        session = self.create()
        self.upload(session, HEALTHY)
        cases = [("/healthz", "ok"), ("/readyz", "ready"),
                 ("/metrics", 'vadrelo_sessions_created_total{via="api"} 1.0'),
                 ("/metrics", 'vadrelo_requests_total{route="diagnostics",status="202"} 1.0'),
                 ("/metrics", 'vadrelo_reports_total{result="ready"} 1.0')]
        for path, text in cases:
            with self.subTest(path=path, text=text):
                answer = self.request("GET", path)
                self.assertEqual(200, answer.status, answer.body[:300])
                self.assertIn(text, answer.body.decode())
        self.assertEqual(405, self.request("POST", "/healthz", b"", {"Content-Type": "text/plain"}).status)


class RequestLogTest(ServiceCase):
    def test_log_lines_are_json_without_secrets(self):
        service = Running(data=self.data, quiet=False)
        session = self.create_on(service)
        code, token = session["session_code"], session["token"]
        key = session["report_url"].rsplit("/", 1)[1]
        self.request("GET", "/reports/" + code + "/" + key, port=service.port)
        self.request("GET", "/reports/" + code + "/wrong" + key, port=service.port)
        self.request("GET", f"/api/v1/sessions/{code}/report", headers={"Authorization": "Bearer " + token},
                     port=service.port)
        self.assertEqual(0, service.stop())
        log = service.stderr_text
        self.assertNotIn(token, log)
        self.assertNotIn(key, log)
        entries = [json.loads(line) for line in log.splitlines() if line.strip()]
        requests = [e for e in entries if e["event"] == "request"]
        self.assertEqual(["sessions", "page", "page", "report"], [e["route"] for e in requests], log)
        self.assertEqual([201, 200, 404, 200], [e["status"] for e in requests])
        self.assertTrue(all(e["code"] == code for e in requests), requests)

    def create_on(self, service):
        answer = self.request("POST", "/api/v1/sessions", json.dumps(HELLO).encode(),
                              {"Content-Type": "application/json"}, port=service.port)
        self.assertEqual(201, answer.status)
        return answer.json()
