import copy
import re
import unittest

from vadrelo_service.page import render_report, render_state
from vadrelo_service.report import build_report

from .support import ServiceCase
from .test_rules import HEALTHY

EVIL = '<script>alert("x")</script>&\'"'


def evil_report():
    return {
        "overall": EVIL, "headline": EVIL, "summary": EVIL, "ai_disclosure": EVIL,
        "sections": [{"area": EVIL, "status": EVIL, "title": EVIL, "text": EVIL,
                      "findings": [{"status": EVIL, "text": EVIL, "detail": EVIL}]}],
        "recommendations": [{"area": EVIL, "text": EVIL, "why": EVIL, "risk": EVIL}],
        "system_advice": {"path": EVIL, "text": EVIL},
    }


class PageTest(unittest.TestCase):
    def test_every_text_is_escaped(self):
        html = render_report(evil_report(), EVIL)
        self.assertNotIn("<script>", html)
        self.assertNotIn('"x"', html)
        self.assertEqual(10, html.count(  # every shown text
            "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;&amp;&#x27;&quot;"))
        self.assertIn('class="light unknown"', html)
        self.assertIn('<html lang="cs">', html)

    def test_odd_types_are_shown_empty(self):
        html = render_report({"overall": 5, "sections": [None, {"findings": "x"}], "recommendations": {},
                              "headline": ["a"], "system_advice": "t"}, "sk")
        self.assertIn("Správa o stave počítača", html)
        self.assertIn("Žiadne kroky nie sú potrebné.", html)

    def test_state_pages(self):
        self.assertIn('http-equiv="refresh"', render_state("processing", "cs"))
        self.assertNotIn("refresh", render_state("failed", "sk"))
        self.assertIn("Správu sa nepodarilo pripraviť.", render_state("failed", "sk"))

    def test_risk_and_lights(self):
        report = build_report(dict(copy.deepcopy(HEALTHY), security=dict(HEALTHY["security"], uac_enabled=False)),
                              "cs")
        html = render_report(report, "cs")
        self.assertIn("Riziko: střední", html)
        self.assertIn('class="light orange">STOJÍ ZA POZORNOST', html)


class ServedPageTest(ServiceCase):
    def test_names_from_the_document_are_escaped(self):
        document = copy.deepcopy(HEALTHY)
        document["devices"] = [{"name": EVIL, "status": "problem", "problem_code": 10}]
        document["autostart"][0].update(name="<img src=x onerror=alert(1)>", file_exists=False)
        session = self.create()
        self.upload(session, document)
        html = self.page(session["report_url"]).body.decode()
        self.assertNotIn("<script>", html)
        self.assertNotIn("<img", html)
        self.assertIn("&lt;img src=x onerror=alert(1)&gt;", html)
        self.assertEqual([], re.findall(r"<(?!/?(?:html|head|meta|title|style|body|h1|h2|h3|p|section|ul|ol|li|"
                                        r"span|br|div)\b)[^>]*>", html.split("</style>", 1)[1]))
