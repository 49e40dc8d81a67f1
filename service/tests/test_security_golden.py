"""The security and update rules over the security branches the agent produces for the
fixture machines: a firewall profile or the update service turned off is a numbered step
in the rendered report."""
import copy
import json
import os
import re
import unittest
from html import unescape

from vadrelo_service.page import render_report
from vadrelo_service.report import build_report

from .test_rules import HEALTHY, section

MACHINES = os.path.join(os.path.dirname(__file__), "..", "..", "agent", "testdata", "machines")

FIREWALL_FIX = {"cs": "Zapněte bránu Windows Firewall pro všechny typy sítí.",
                "sk": "Zapnite bránu Windows Firewall pre všetky typy sietí."}
UPDATES_FIX = {"cs": "Zapněte automatické aktualizace Windows.", "sk": "Zapnite automatické aktualizácie Windows."}

# machine, golden file, report language, area, its light, the step that must be listed
CASES = [
    ("win11-x64", "security.json", "cs", "security", "red", FIREWALL_FIX),        # public profile off
    ("winxp-x86", "security.json", "sk", "security", "orange", FIREWALL_FIX),     # domain profile off
    ("win10-x64", "security-update-service-disabled.json", "cs", "updates", "red", UPDATES_FIX),
]
# The same machines with everything on: neither step.
HEALTHY_CASES = [("win10-x64", "security.json", "cs"), ("win7-x86", "security.json", "sk")]


def golden_document(machine, name):
    with open(os.path.join(MACHINES, machine, "golden", name), encoding="utf-8") as f:
        branch = json.load(f)
    doc = copy.deepcopy(HEALTHY)
    doc["security"] = branch["security"]
    doc["errors"] = branch.get("errors", [])
    return doc


def numbered_steps(html):
    """The texts of the rendered report's numbered steps, in their order."""
    lists = re.findall(r"<ol>(.*?)</ol>", html, re.S)
    if len(lists) != 1:
        return []
    return [unescape(re.sub(r"<div.*?</div>", "", item, flags=re.S)).strip()
            for item in re.findall(r"<li>(.*?)</li>", lists[0], re.S)]


class SecurityRulesOnFixtureMachines(unittest.TestCase):
    def test_switched_off_protection_is_a_numbered_step(self):
        for machine, golden, language, area, light, fix in CASES:
            with self.subTest(machine=machine, golden=golden):
                report = build_report(golden_document(machine, golden), language)
                self.assertEqual(section(report, area)["status"], light, section(report, area))
                texts = [r["text"] for r in report["recommendations"]]
                self.assertIn(fix[language], texts)
                steps = numbered_steps(render_report(report, language))
                self.assertEqual(steps, texts, "the page lists the report's steps in order")
                # Red findings come first: a red area's step is among the first ones.
                if light == "red":
                    self.assertLess(steps.index(fix[language]), 3, steps)

    def test_machines_with_protection_on_get_neither_step(self):
        for machine, golden, language in HEALTHY_CASES:
            with self.subTest(machine=machine):
                report = build_report(golden_document(machine, golden), language)
                steps = numbered_steps(render_report(report, language))
                self.assertNotIn(FIREWALL_FIX[language], steps)
                self.assertNotIn(UPDATES_FIX[language], steps)
                self.assertNotEqual(section(report, "security")["status"], "unknown")


if __name__ == "__main__":
    unittest.main()
