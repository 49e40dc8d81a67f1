import time

from vadrelo_service.config import Config, Faults

from .support import ServiceCase
from .test_rules import HEALTHY

FOUR_MIB = 4 * 1024 * 1024


class FaultCase(ServiceCase):
    faults = {}

    def config(self):
        return Config(port=0, quiet=True, faults=Faults(**self.faults))


class FailFirstTest(FaultCase):
    faults = {"fail_first": 2}

    def test_first_requests_get_503(self):
        for _ in range(2):
            answer = self.request("POST", "/api/v1/sessions", b"{}", {"Content-Type": "application/json"})
            self.assertEqual(503, answer.status)
            self.assertEqual("unavailable", answer.error_code)
        self.create()


class RateLimitTest(FaultCase):
    faults = {"rate_limit_code": "machine_limit"}

    def test_sessions_get_429_with_code(self):
        answer = self.request("POST", "/api/v1/sessions", b"{}", {"Content-Type": "application/json"})
        self.assertEqual(429, answer.status)
        self.assertEqual("machine_limit", answer.error_code)
        self.assertTrue(answer.json()["error"]["message"])
        self.assertIsNotNone(answer.headers["Retry-After"])


class RateLimitUploadTest(FaultCase):
    faults = {"rate_limit_code": "busy", "rate_limit_on": "diagnostics"}

    def test_upload_gets_429(self):
        answer = self.upload(self.create(), HEALTHY)
        self.assertEqual(429, answer.status)
        self.assertEqual("busy", answer.error_code)


class ReportFailedTest(FaultCase):
    faults = {"report_failed": True}

    def test_report_fails(self):
        session = self.create()
        self.assertEqual(202, self.upload(session, HEALTHY).status)
        self.assertEqual({"status": "failed"}, self.poll_until_done(session))
        self.assertIn("nepodařilo", self.page(session["report_url"]).body.decode())


class HoldReportTest(FaultCase):
    faults = {"hold_report": 0.4}

    def test_report_is_held(self):
        session = self.create()
        self.upload(session, HEALTHY)
        start = time.monotonic()
        self.assertEqual("processing", self.poll(session).json()["status"])
        self.assertEqual("processing", self.poll(session).json()["status"])
        while self.poll(session).json()["status"] == "processing":
            time.sleep(0.05)
            self.assertLess(time.monotonic() - start, 5)
        self.assertGreaterEqual(time.monotonic() - start, 0.3)
        self.assertEqual("ready", self.poll(session).json()["status"])


class OversizedSessionTest(FaultCase):
    faults = {"oversized": "sessions"}

    def test_session_answer_is_too_large(self):
        answer = self.request("POST", "/api/v1/sessions", b'{"agent":{"build":"dev","version":"1"},'
                              b'"locale":"cs","os_family":"11"}', {"Content-Type": "application/json"})
        self.assertEqual(201, answer.status)
        self.assertGreater(len(answer.body), FOUR_MIB)
        self.assertIn("session_code", answer.json())


class OversizedReportTest(FaultCase):
    faults = {"oversized": "report"}

    def test_report_answer_is_too_large(self):
        session = self.create()
        self.upload(session, HEALTHY)
        self.assertGreater(len(self.poll(session).body), FOUR_MIB)


class RedirectTest(FaultCase):
    faults = {"redirect": "sessions", "redirect_status": 307, "redirect_to": "http://127.0.0.1:9/elsewhere"}

    def test_session_is_redirected(self):
        answer = self.request("POST", "/api/v1/sessions", b"{}", {"Content-Type": "application/json"})
        self.assertEqual(307, answer.status)
        self.assertEqual("http://127.0.0.1:9/elsewhere", answer.headers["Location"])


class DefaultRedirectTest(FaultCase):
    faults = {"redirect": "report"}

    def test_report_is_redirected_to_this_server(self):
        answer = self.poll(self.create())
        self.assertEqual(302, answer.status)
        self.assertEqual(f"http://127.0.0.1:{self.port}/api/v1/moved", answer.headers["Location"])


class UnsafeReportURLTest(ServiceCase):
    def test_kinds(self):
        cases = [
            ("space", lambda u: " " in u),
            ("script", lambda u: u.startswith("javascript:")),
            ("userinfo", lambda u: "user:secret@" in u),
            ("http", lambda u: u.startswith("http://")),
            ("quote", lambda u: '"' in u and "<" in u),
            ("long", lambda u: len(u) > 2000),
        ]
        for kind, is_unsafe in cases:
            with self.subTest(kind):
                self.service = self.start(config=Config(port=0, quiet=True, faults=Faults(unsafe_report_url=kind)))
                url = self.create()["report_url"]
                self.assertTrue(is_unsafe(url), url)
