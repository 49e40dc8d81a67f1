"""The report page in a real browser (Debian's headless chromium, installed by
scripts/bootstrap) at a phone's width and a desktop's: no sideways scrolling,
and the overall light, every area and the numbered steps are on screen. A
screenshot of each width is kept for a person to look at."""

import copy
import gzip
import json
import os
import tempfile
import unittest
from pathlib import Path

from vadrelo_service.page import render_report
from vadrelo_service.report import build_report
from vadrelo_service.rules.common import AREAS

from .browser import Browser
from .support import Running, scratch
from .test_rules import GiB, HEALTHY

ROOT = Path(__file__).resolve().parents[2]
SHOTS = Path(os.environ.get("VADRELO_SCREENSHOT_DIR") or ROOT / "build" / "report-page")
# name: width, height, laid out as a phone
WIDTHS = {"phone": (412, 915, True), "desktop": (1280, 900, False)}

PROBE = """(() => {
  const width = document.documentElement.clientWidth;
  const seen = el => { const r = el.getBoundingClientRect(); return r.width > 0 && r.height > 0; };
  const ol = document.querySelector("ol");
  return {
    width, scrollWidth: document.documentElement.scrollWidth,
    wide: [...document.body.querySelectorAll("*")]
      .filter(el => el.getBoundingClientRect().right > width + 0.5)
      .map(el => el.tagName.toLowerCase() + (el.className ? "." + el.className : "")).slice(0, 10),
    overall: [...document.querySelectorAll("body > p .light")].filter(seen).map(el => el.textContent),
    areas: [...document.querySelectorAll("section h3")].filter(seen).map(el => el.textContent.trim()),
    steps: ol ? [...ol.children].filter(seen).length : 0,
    numbering: ol ? getComputedStyle(ol).listStyleType : "",
    // the numbers sit left of each step, in the list's padding
    numbersOnScreen: ol ? [...ol.children].every(li => li.getBoundingClientRect().left >= 20) : false,
  };
})()"""


def long_document():
    """Every light, several steps, and the long unbroken texts a real machine
    gives (paths, device ids)."""
    doc = copy.deepcopy(HEALTHY)
    path = "C:\\Program Files (x86)\\" + "VeryLongVendorName" * 6 + "\\updater\\" + "x" * 120 + ".exe"
    doc["devices"] = [{"name": "PCI\\VEN_8086&DEV_" + "A" * 150, "status": "problem", "problem_code": 28,
                       "hardware_ids": []}]
    doc["disks"]["volumes"][0]["free_bytes"] = 20 * GiB
    doc["autostart"] = [{"name": "Updater" + "Q" * 80, "source": "registry_run", "scope": "user",
                         "enabled": True, "file_exists": False, "command": path, "path": path}]
    doc["security"].update(uac_enabled=False, remote_desktop_enabled=True, proxy_enabled=True)
    doc["security"]["firewall"]["public_enabled"] = False
    doc["security"]["windows_update"]["pending_reboot"] = True
    doc["applications"] = []  # one area without data
    doc["errors"] = [{"section": "applications", "message": "Seznam programů nelze přečíst: " + "E" * 90}]
    return doc


class BrowserPageTest(unittest.TestCase):
    def test_every_width_shows_the_whole_report_without_sideways_scrolling(self):
        report = build_report(long_document(), "cs")
        titles = [s["title"] for s in report["sections"]]
        self.assertEqual(len(AREAS), len(titles))
        self.assertGreaterEqual(len(report["recommendations"]), 5)
        self.assertIn("unknown", [s["status"] for s in report["sections"]])
        SHOTS.mkdir(parents=True, exist_ok=True)
        with tempfile.TemporaryDirectory(prefix="vadrelo-page-") as tmp, Browser() as browser:
            page = Path(tmp) / "report.html"
            page.write_text(render_report(report, "cs"), "utf-8")
            for name, (width, height, phone) in WIDTHS.items():
                with self.subTest(name):
                    browser.open(page.as_uri(), width, height, phone)
                    shot = SHOTS / f"report-{name}.png"
                    browser.screenshot(shot)
                    m = browser.evaluate(PROBE)
                    self.assertEqual(width, m["width"], m)
                    self.assertLessEqual(m["scrollWidth"], m["width"], f"the page scrolls sideways: {m}")
                    self.assertEqual([], m["wide"], f"past the right edge: {m}")
                    self.assertEqual(["POTŘEBUJE OPRAVU"], m["overall"], m)
                    for title in titles:
                        self.assertTrue(any(title in shown for shown in m["areas"]), f"{title} not shown: {m}")
                    self.assertEqual(len(report["recommendations"]), m["steps"], m)
                    self.assertEqual("decimal", m["numbering"], m)
                    self.assertTrue(m["numbersOnScreen"], f"step numbers cut off: {m}")
                    self.assertGreater(shot.stat().st_size, 0, shot)


class BrowserUploadTest(unittest.TestCase):
    """A document saved with -offline -out, gzip-compressed, chosen in the
    upload page and sent with the button: the browser lands on the report."""

    def test_upload_page_leads_to_the_report(self):
        data = scratch("data-")
        service = Running(data=data)
        self.addCleanup(service.stop)
        document = long_document()
        expected = build_report(document, "sk")
        with tempfile.TemporaryDirectory(prefix="vadrelo-upload-") as tmp, Browser() as browser:
            saved = Path(tmp) / "report.json.gz"
            saved.write_bytes(gzip.compress(json.dumps(document, ensure_ascii=False).encode("utf-8")))
            browser.open(service.url + "/upload?lang=sk", 412, 915, True)
            SHOTS.mkdir(parents=True, exist_ok=True)
            browser.screenshot(SHOTS / "upload-phone.png")
            browser.set_file("input[type=file]", saved)
            browser.click("button[type=submit]")
            shown = browser.evaluate("""(() => ({
              url: location.pathname, lang: document.documentElement.lang,
              title: document.querySelector("h1") ? document.querySelector("h1").textContent : "",
              overall: [...document.querySelectorAll("body > p .light")].map(el => el.textContent),
              areas: document.querySelectorAll("section h3").length,
              scripts: document.scripts.length,
            }))()""")
            browser.screenshot(SHOTS / "upload-report-phone.png")
        self.assertRegex(shown["url"], r"^/reports/[A-Z0-9]{4}-[A-Z0-9]{4}/", shown)
        self.assertEqual("sk", shown["lang"], shown)
        self.assertEqual("Správa o stave počítača", shown["title"], shown)
        self.assertEqual(["POTREBUJE OPRAVU"], shown["overall"], shown)
        self.assertEqual(len(expected["sections"]), shown["areas"], shown)
        self.assertEqual(0, shown["scripts"], shown)
