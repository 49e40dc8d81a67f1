"""Ages in a report count from when the service received the document, not
from the PC's clock; a file saved offline and uploaded later may be old."""

import copy
import json
from urllib.parse import urlsplit

from .support import ServiceCase
from .test_rules import HEALTHY
from .test_upload_page import BOUNDARY, form


def dated(collected_at):
    document = copy.deepcopy(HEALTHY)
    document["collected_at"] = collected_at
    return document


CLOCK = "Hodiny počítače jdou špatně"


def has_clock_finding(report):
    return CLOCK in json.dumps(report, ensure_ascii=False)


class ReceivedTimeTest(ServiceCase):
    def online(self, document):
        session = self.create()
        self.assertEqual(202, self.upload(session, document).status)
        return self.poll_until_done(session)["report"]

    def saved_file(self, document):
        answer = self.request("POST", "/upload", form(json.dumps(document).encode()),
                              {"Content-Type": "multipart/form-data; boundary=" + BOUNDARY})
        self.assertEqual(303, answer.status, answer.body[:300])
        return self.request("GET", urlsplit(answer.headers["Location"]).path).body.decode()

    def test_online_clock_is_judged_against_the_receive_time(self):
        cases = [("clock in 2019", "2019-03-01T10:00:00Z", True),
                 ("clock ahead by years", "2031-03-01T10:00:00Z", True),
                 ("clock right", HEALTHY["collected_at"], False)]
        for name, collected_at, expected in cases:
            with self.subTest(name):
                self.assertEqual(expected, has_clock_finding(self.online(dated(collected_at))))

    def test_saved_file_only_a_clock_ahead_counts(self):
        self.assertNotIn(CLOCK, self.saved_file(dated("2019-03-01T10:00:00Z")))
        self.assertIn(CLOCK, self.saved_file(dated("2031-03-01T10:00:00Z")))
