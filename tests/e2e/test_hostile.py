"""The real program under Wine against a service that answers what it likes: the program must
end with its documented messages and exit codes, never crash."""
import http.server
import json
import threading
import unittest

import winerun

SESSION = {"session_code": "HX-1", "token": "tok", "poll_interval_ms": 500}
TIMEOUT = 300


class Hostile:
    """A loopback service whose report answer is given bytes; the session and upload are ordinary."""

    def __init__(self, report_answer):
        answer = report_answer

        class Handler(http.server.BaseHTTPRequestHandler):
            def send(self, status, body):
                self.send_response(status)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def do_POST(self):
                self.rfile.read(int(self.headers.get("Content-Length", "0")))
                if self.path == "/api/v1/sessions":
                    self.send(201, json.dumps(SESSION).encode())
                else:
                    self.send(202, b"{}")

            def do_GET(self):
                self.send(200, answer)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = "http://127.0.0.1:%d" % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


def flat(data):
    return " ".join(data.decode("utf-8", "replace").split())


class HostileReport(unittest.TestCase):
    def run_against(self, report_answer):
        svc = Hostile(report_answer)
        self.addCleanup(svc.stop)
        return winerun.run_agent(["-server", svc.url, "-lang", "cs", "-no-browser"], timeout=TIMEOUT)

    def test_deeply_nested_report_is_an_unreadable_answer(self):
        deep = b'{"status":"ready","report":{"sections":' + b"[" * 60000 + b"]" * 60000 + b"}}"
        r = self.run_against(deep)
        text = flat(r.stdout)
        self.assertEqual(r.code, 1, text)
        self.assertIn("the server sent an answer that cannot be read", text)

    def test_bad_bytes_cost_only_themselves(self):
        report = (b'{"status":"ready","report":{"schema_version":1,"language":"cs","overall":"green",'
                  b'"headline":"Po\xff\xfeta\xc4 je v po\\ud800\xc5\x99\xc3\xa1dku","summary":"Vse v poradku."}}')
        r = self.run_against(report)
        text = flat(r.stdout)
        self.assertEqual(r.code, 0, text)
        self.assertIn("Pota je v pořádku", text)
        self.assertNotIn("\ufffd", r.stdout.decode("utf-8"))


if __name__ == "__main__":
    unittest.main()
