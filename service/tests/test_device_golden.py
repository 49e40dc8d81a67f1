"""The device rules over the device lists the agent produces for the fixture machines."""
import copy
import json
import os
import unittest

from vadrelo_service.report import build_report

from .test_rules import HEALTHY, section

MACHINES = os.path.join(os.path.dirname(__file__), "..", "..", "agent", "testdata", "machines")

# machine, report language, light of the area, words the findings must contain
CASES = [
    ("winxp-x86", "cs", "orange",
     ["Zařízení „Video Controller (VGA Compatible)“ nefunguje správně: nemá nainstalovaný ovladač.",
      "Vypnutá zařízení: 1"]),
    ("win7-x86", "sk", "orange",
     ["Zariadenie „Neznáme zariadenie“ nefunguje správne: zariadenie ohlásilo chybu a Windows ho zastavili.",
      "Zariadenie „Periférne zariadenie Bluetooth“ nefunguje správne: nemá nainštalovaný ovládač.",
      "Vypnuté zariadenia: 1"]),
    ("win10-x64", "cs", "orange",
     ["Zařízení „Base System Device“ nefunguje správně: nemá nainstalovaný ovladač."]),
    ("win11-x64", "cs", "orange",
     ["Zařízení „Bluetooth Audio“ nefunguje správně: nelze spustit.", "Vypnutá zařízení: 1"]),
]


def golden_devices(machine):
    with open(os.path.join(MACHINES, machine, "golden", "devices.json"), encoding="utf-8") as f:
        return json.load(f)["devices"]


class DeviceRulesOnFixtureMachines(unittest.TestCase):
    def test_problem_devices_are_named_in_plain_words(self):
        for machine, language, light, texts in CASES:
            with self.subTest(machine=machine):
                doc = copy.deepcopy(HEALTHY)
                doc["devices"] = golden_devices(machine)
                own = section(build_report(doc, language), "drivers")
                self.assertEqual(own["status"], light, own)
                shown = "\n".join(f["text"] for f in own["findings"])
                for text in texts:
                    self.assertIn(text, shown)
                # No device of the machine is reported only by its problem number.
                self.assertNotIn("kód problému", shown)


if __name__ == "__main__":
    unittest.main()
