"""The real program under Wine against a service that answers what it likes: the program must
end with its documented messages and exit codes, never crash."""
import unittest

import winerun
from test_online import Loopback, flat

TIMEOUT = 300


class HostileReport(unittest.TestCase):
    def run_against(self, report_answer):
        svc = Loopback(report_answer=report_answer)
        self.addCleanup(svc.stop)
        return winerun.run_agent(["-server", svc.url, "-lang", "cs", "-no-browser"], timeout=TIMEOUT)

    def test_deeply_nested_report_is_an_unreadable_answer(self):
        deep = b'{"status":"ready","report":{"sections":' + b"[" * 60000 + b"]" * 60000 + b"}}"
        r = self.run_against(deep)
        text = flat(r.stdout.decode("utf-8", "replace"))
        self.assertEqual(r.code, 1, text)
        self.assertIn("the server sent an answer that cannot be read", text)

    def test_bad_bytes_cost_only_themselves(self):
        report = (b'{"status":"ready","report":{"schema_version":1,"language":"cs","overall":"green",'
                  b'"headline":"Po\xff\xfeta\xc4 je v po\\ud800\xc5\x99\xc3\xa1dku","summary":"Vse v poradku."}}')
        r = self.run_against(report)
        text = flat(r.stdout.decode("utf-8", "replace"))
        self.assertEqual(r.code, 0, text)
        self.assertIn("Pota je v pořádku", text)
        self.assertNotIn("\ufffd", r.stdout.decode("utf-8"))


if __name__ == "__main__":
    unittest.main()
