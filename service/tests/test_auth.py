import gzip
import json

from .support import ServiceCase
from .test_rules import HEALTHY


class AuthTest(ServiceCase):
    def test_bearer_token_is_required(self):
        session, other = self.create(), self.create()
        code = session["session_code"]
        cases = [
            ("no header", None),
            ("basic scheme", "Basic dXNlcjpwYXNz"),
            ("bearer without token", "Bearer "),
            ("wrong token", "Bearer " + "A" * 43),
            ("token of another session", "Bearer " + other["token"]),
        ]
        body = gzip.compress(json.dumps(HEALTHY).encode())
        for name, header in cases:
            headers = {} if header is None else {"Authorization": header}
            with self.subTest(name, endpoint="report"):
                answer = self.request("GET", f"/api/v1/sessions/{code}/report", headers=headers)
                self.assertEqual(401, answer.status)
                self.assertEqual("unauthorized", answer.error_code)
                self.assertEqual("Bearer", answer.headers["WWW-Authenticate"])
            with self.subTest(name, endpoint="diagnostics"):
                answer = self.request("POST", f"/api/v1/sessions/{code}/diagnostics", body,
                                      dict(headers, **{"Content-Type": "application/json",
                                                       "Content-Encoding": "gzip"}))
                self.assertEqual(401, answer.status)
        # nothing was accepted: the real owner can still upload once
        self.assertEqual(202, self.upload(session, HEALTHY).status)

    def test_scheme_is_case_insensitive(self):
        session = self.create()
        answer = self.request("GET", f"/api/v1/sessions/{session['session_code']}/report",
                              headers={"Authorization": "bearer " + session["token"]})
        self.assertEqual(200, answer.status)
