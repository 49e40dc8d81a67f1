import copy
import json
import random
import unittest
from datetime import datetime, timedelta, timezone

from vadrelo_service.doc import parse_time
from vadrelo_service.report import build_report as _build_report
from vadrelo_service.rules.common import AREAS

GiB = 1024 ** 3

BASE = {
    "schema_version": 1,
    "agent": {"version": "1.0.0", "build": "modern", "elevated": True},
    "collected_at": "2026-06-01T08:00:00Z",
    "locale": "cs",
    "system": {
        "os": {"family": "11", "product_name": "Windows 11 Pro", "version": "10.0.26100",
               "build": 26100, "display_version": "24H2", "edition_id": "Professional", "arch": "x64"},
        "computer": {"chassis": "notebook"},
        "bios": {"uefi": True, "tpm_present": True, "tpm_version": "2.0"},
        "cpu": {"name": "CPU", "supports_64bit": True},
        "memory": {"total_mb": 16000, "available_mb": 8000},
        "uptime_seconds": 3600,
    },
    "devices": [{"name": "Touchpad", "status": "ok", "hardware_ids": []}],
    "disks": {
        "volumes": [{"mount": "C:", "kind": "fixed", "total_bytes": 500 * GiB, "free_bytes": 200 * GiB,
                     "is_system": True}],
        "physical": [{"index": 0, "model": "Samsung SSD", "bus": "nvme", "media": "ssd",
                      "smart": {"status": "ok", "wear_percent_used": 3, "temperature_c": 35, "media_errors": 0}}],
        "space_usage": [{"id": "user_temp", "bytes": 100 * 1024 * 1024}],
    },
    "autostart": [{"name": "OneDrive", "source": "registry_run", "scope": "user", "enabled": True,
                   "file_exists": True}],
    "applications": [{"name": "7-Zip", "scope": "machine"}],
    "security": {
        "antivirus": [{"name": "Microsoft Defender Antivirus", "enabled": True, "up_to_date": True}],
        "firewall": {"domain_enabled": True, "private_enabled": True, "public_enabled": True},
        "defender": {"present": True, "realtime_enabled": True, "signature_age_days": 0},
        "uac_enabled": True,
        "windows_update": {"auto_update": "automatic", "last_install": "2026-05-20T10:00:00Z",
                           "pending_reboot": False},
        "browser_extensions": [],
        "hosts_file_custom_entries": 0,
        "proxy_enabled": False,
        "remote_desktop_enabled": False,
    },
    "errors": [],
}


RFC3339 = "%Y-%m-%dT%H:%M:%SZ"


def current(doc):
    """doc as the agent would write it now, on a release supported for years
    (to 10.10.2034): for tests that hand it to a running service, which counts
    ages from its own clock."""
    now = datetime.now(timezone.utc)
    doc = copy.deepcopy(doc)
    doc["collected_at"] = now.strftime(RFC3339)
    doc["security"]["windows_update"]["last_install"] = (now - timedelta(days=10)).strftime(RFC3339)
    doc["system"]["os"].update(product_name="Windows 11 IoT Enterprise LTSC", edition_id="IoTEnterpriseS",
                               display_version="24H2", build=26100, version="10.0.26100")
    return doc


HEALTHY = current(BASE)


def received(doc):
    """When the service got the document: minutes after the PC collected it,
    as with an agent whose clock is right."""
    collected = parse_time(doc.get("collected_at")) if isinstance(doc, dict) else None
    return (collected or datetime(2026, 6, 1, 8, 0, tzinfo=timezone.utc)) + timedelta(minutes=5)


def build_report(doc, language, **options):
    """The report as the service makes it on receiving doc."""
    options.setdefault("received_at", received(doc))
    return _build_report(doc, language, **options)


def document(**changes):
    """BASE with dotted-path changes, e.g. document(**{"security.uac_enabled": False})."""
    doc = copy.deepcopy(BASE)
    for dotted, value in changes.items():
        keys = dotted.split(".")
        target = doc
        for key in keys[:-1]:
            target = target[int(key)] if isinstance(target, list) else target[key]
        last = keys[-1]
        if isinstance(target, list):
            target[int(last)] = value
        else:
            target[last] = value
    return doc


def scrambled(base, odd, rng, trials, changes):
    """Copies of base with a few values anywhere replaced by odd ones."""
    paths = []

    def walk(value, prefix):
        items = value.items() if isinstance(value, dict) else enumerate(value) if isinstance(value, list) else ()
        for key, inner in items:
            paths.append(prefix + [key])
            walk(inner, prefix + [key])
    walk(base, [])
    for _ in range(trials):
        doc = copy.deepcopy(base)
        for _ in range(changes):
            *keys, last = rng.choice(paths)
            target = doc
            try:
                for key in keys:
                    target = target[key]
                target[last] = rng.choice(odd)
            except (KeyError, IndexError, TypeError):
                pass  # an earlier change replaced a container on the way
        yield doc


def section(report, area):
    return next(s for s in report["sections"] if s["area"] == area)


def autostart(n, **fields):
    return [dict({"name": f"App {i}", "source": "registry_run", "scope": "user", "enabled": True,
                  "file_exists": True}, **fields) for i in range(n)]


# name, changes, area, light of the area, text of a finding, values in its detail
CASES = [
    ("volume 9 % free", {"disks.volumes.0.total_bytes": 100 * GiB, "disks.volumes.0.free_bytes": 9 * GiB},
     "disk", "orange", "Na disku C: dochází místo",
     "system=true, free_bytes=9663676416, total_bytes=107374182400, free_percent=9.0"),
    ("volume 4 % free", {"disks.volumes.0.total_bytes": 100 * GiB, "disks.volumes.0.free_bytes": 4 * GiB},
     "disk", "red", "Na disku C: skoro není místo", "free_percent=4.0"),
    ("volume exactly 10 % free", {"disks.volumes.0.total_bytes": 100 * GiB,
                                  "disks.volumes.0.free_bytes": 10 * GiB},
     "disk", "green", "Na disku C: je volných", "free_percent=10.0"),
    ("4 % but 20 GB free is no alarm", {"disks.volumes.0.free_bytes": 20 * GiB}, "disk", "green",
     "Na disku C: je volných 20,0 GB", "free_percent=4.0"),
    ("removable volume full is ignored",
     {"disks.volumes": [{"mount": "E:", "kind": "removable", "total_bytes": 8 * GiB, "free_bytes": 0}]},
     "disk", "green", "Samsung SSD", "smart_status=ok"),
    ("smart failing", {"disks.physical.0.smart.status": "failing"}, "disk", "red",
     "hlásí blížící se poruchu", "smart_status=failing"),
    ("pending sectors", {"disks.physical.0.smart.pending_sectors": 8}, "disk", "red",
     "nestabilní sektory: 8", "pending_sectors=8"),
    ("reallocated sectors", {"disks.physical.0.smart.reallocated_sectors": 12}, "disk", "orange",
     "přemapované sektory: 12", "reallocated_sectors=12"),
    ("many reallocated sectors", {"disks.physical.0.smart.reallocated_sectors": 500}, "disk", "red",
     "přemapované sektory: 500", "reallocated_sectors=500"),
    ("ssd wear 91 %", {"disks.physical.0.smart.wear_percent_used": 91}, "disk", "orange",
     "91 % své životnosti", "wear_percent_used=91"),
    ("ssd wear 90 % is fine", {"disks.physical.0.smart.wear_percent_used": 90}, "disk", "green",
     "nehlásí žádné chyby", "wear_percent_used=90"),
    ("hot disk", {"disks.physical.0.smart.temperature_c": 72}, "disk", "orange",
     "vysokou teplotu: 72 °C", "temperature_c=72 (orange >= 70 °C for nvme)"),
    ("large temp folder", {"disks.space_usage.0.bytes": 3 * GiB}, "disk", "orange",
     "Dočasné soubory uživatele: 3,0 GB", "id=user_temp, bytes=3221225472"),
    ("windows.old", {"disks.space_usage": [{"id": "windows_old", "bytes": 20 * GiB}]}, "disk", "orange",
     "Windows.old", "id=windows_old"),
    ("device with problem code", {"devices.0": {"name": "Wi-Fi", "status": "problem", "problem_code": 28}},
     "drivers", "orange", "Zařízení „Wi-Fi“ nefunguje správně: nemá nainstalovaný ovladač",
     "status=problem, problem_code=28"),
    ("unknown problem code", {"devices.0": {"name": "X", "status": "problem", "problem_code": 77}},
     "drivers", "orange", "kód problému 77", "problem_code=77"),
    ("disabled device is no problem", {"devices.0": {"name": "Cam", "status": "disabled", "problem_code": 22}},
     "drivers", "green", "Vypnutá zařízení: 1", "disabled_devices=1"),
    ("eleven logon programs", {"autostart": autostart(11)}, "startup", "orange",
     "příliš mnoho programů: 11", "enabled_logon_entries=11"),
    ("twenty-six logon programs", {"autostart": autostart(26)}, "startup", "orange",
     "příliš mnoho programů: 26", "enabled_logon_entries=26"),
    ("disabled and service entries do not count",
     {"autostart": autostart(8) + autostart(5, enabled=False) + autostart(30, source="service")},
     "startup", "green", "při přihlášení: 8", "enabled_logon_entries=8"),
    ("autostart file missing", {"autostart.0.file_exists": False, "autostart.0.command": "C:\\gone.exe"},
     "startup", "orange", "„OneDrive“ odkazuje na soubor, který neexistuje", "command=C:\\gone.exe, file_exists=false"),
    ("no antivirus", {"security.antivirus": [], "security.defender": {"present": False}}, "security", "red",
     "Nenašli jsme žádný zapnutý antivirus", "antivirus_products=0; defender_present=false"),
    ("antivirus disabled", {"security.antivirus.0.enabled": False, "security.defender.realtime_enabled": False},
     "security", "red", "žádný zapnutý antivirus", "enabled=false"),
    ("antivirus out of date", {"security.antivirus.0.up_to_date": False,
                               "security.defender.signature_age_days": 30},
     "security", "orange", "nemá aktuální databázi", "defender_signature_age_days=30"),
    ("defender alone protects", {"security.antivirus": []}, "security", "green",
     "Antivirus „Microsoft Defender“ je zapnutý", "defender_realtime_enabled=true"),
    ("public firewall off", {"security.firewall.public_enabled": False}, "security", "red",
     "vypnutá pro veřejnou síť", "firewall_public_enabled=false"),
    ("private firewall off", {"security.firewall.private_enabled": False}, "security", "orange",
     "vypnutá pro soukromou síť", "firewall_private_enabled=false"),
    ("uac off", {"security.uac_enabled": False}, "security", "orange", "(UAC) je vypnuté", "uac_enabled=false"),
    ("remote desktop on", {"security.remote_desktop_enabled": True}, "security", "orange",
     "Vzdálená plocha je zapnutá", "remote_desktop_enabled=true"),
    ("proxy on", {"security.proxy_enabled": True}, "security", "orange", "proxy server", "proxy_enabled=true"),
    ("hosts entries", {"security.hosts_file_custom_entries": 3}, "security", "orange",
     "vlastní záznamy: 3", "hosts_file_custom_entries=3"),
    ("updates disabled", {"security.windows_update.auto_update": "disabled"}, "updates", "red",
     "Automatické aktualizace Windows jsou vypnuté", "auto_update=disabled"),
    ("no install for 61 days", {"security.windows_update.last_install": "2026-04-01T08:00:00Z"},
     "updates", "orange", "neinstalovaly už 61 dní (naposledy 1.4.2026)",
     "last_install=2026-04-01T08:00:00Z, reference_time=2026-06-01T08:05:00Z, days=61"),
    ("install 60 days ago is fine", {"security.windows_update.last_install": "2026-04-02T08:00:00Z"},
     "updates", "green", "Poslední instalace aktualizací: 2.4.2026", "days=60"),
    ("pending restart", {"security.windows_update.pending_reboot": True}, "updates", "orange",
     "čeká na restart", "pending_reboot=true"),
    ("long uptime", {"system.uptime_seconds": 20 * 86400}, "system", "orange",
     "bez restartu 20 dní", "uptime_seconds=1728000, days=20"),
    ("little memory", {"system.memory.total_mb": 3000}, "system", "orange",
     "málo operační paměti", "total_mb=3000"),
    ("very little memory", {"system.memory.total_mb": 1024}, "system", "red",
     "málo operační paměti", "total_mb=1024"),
    ("memory nearly full", {"system.memory.available_mb": 900}, "system", "orange",
     "paměť skoro plná", "available_mb=900, total_mb=16000"),
    ("windows 11 23H2 out of support", {"system.os.display_version": "23H2",
                                       "collected_at": "2025-12-01T00:00:00Z"},
     "system", "orange", "Verze 23H2 systému Windows 11 už nedostává", "support_end=2025-11-11"),
    ("windows 7", {"system.os.family": "7", "system.os.product_name": "Windows 7 Home Premium"},
     "system", "red", "Windows 7 Home Premium už nedostává bezpečnostní aktualizace (podpora skončila 14.1.2020)",
     "family=7, product_name=Windows 7 Home Premium"),
    ("windows 10 still supported in 2025", {"system.os.family": "10", "system.os.product_name": "Windows 10 Pro",
                                            "collected_at": "2025-01-10T00:00:00Z"},
     "system", "green", "Windows 10 Pro je podporovaný systém (opravy do 14.10.2025)", "support_end=2025-10-14"),
    ("collection error", {"errors": [{"section": "disks.smart", "message": "Stav disku nelze zjistit."}],
                          "agent.elevated": False},
     "disk", "unknown", "nepodařilo zjistit: 1", "disks.smart: Stav disku nelze zjistit."),
    ("error of the update check", {"errors": [{"section": "security.windows_update", "message": "Chyba."}],
                                   "agent.elevated": False},
     "updates", "unknown", "nepodařilo zjistit: 1", "security.windows_update: Chyba."),
    ("retired program", {"applications": [{"name": "Adobe Flash Player 32 NPAPI", "version": "32.0"}]},
     "applications", "orange", "„Adobe Flash Player 32 NPAPI“ už výrobce neopravuje", "version=32.0"),
    ("many browser extensions",
     {"security.browser_extensions": [{"browser": "chrome", "id": f"e{i}", "enabled": True} for i in range(16)]},
     "applications", "orange", "hodně doplňků: 16", "enabled_extensions=16, browsers=chrome"),
]


class RuleTest(unittest.TestCase):
    def test_healthy_machine_is_green_everywhere(self):
        for name, report in (("received minutes after collection", build_report(BASE, "cs")),
                             ("collected now, the service's clock", _build_report(HEALTHY, "cs"))):
            with self.subTest(name):
                self.assertEqual("green", report["overall"], json.dumps(report, ensure_ascii=False, indent=1))
                self.assertEqual(list(AREAS), [s["area"] for s in report["sections"]])
                self.assertEqual([], report["recommendations"])
                self.assertNotIn("system_advice", report)

    def test_each_rule(self):
        for name, changes, area, light, text, detail in CASES:
            with self.subTest(name):
                report = build_report(document(**changes), "cs")
                own = section(report, area)
                dump = json.dumps(own, ensure_ascii=False, indent=1)
                self.assertEqual(light, own["status"], dump)
                matching = [f for f in own["findings"] if text in f["text"]]
                self.assertTrue(matching, f"no finding with {text!r} in {dump}")
                self.assertIn(detail, matching[0].get("detail", ""), dump)
                if light != "green":
                    self.assertNotEqual("green", matching[0]["status"], dump)
                    self.assertTrue(report["recommendations"], "a problem without a recommendation")
                others = [s["status"] for s in report["sections"] if s["area"] != area]
                self.assertEqual({"green"}, set(others), f"{name} touched other areas")
                self.assertEqual("orange" if light == "unknown" else light, report["overall"])

    def test_overall_is_worst_area(self):
        report = build_report(document(**{"security.uac_enabled": False,
                                          "disks.physical.0.smart.status": "failing"}), "cs")
        self.assertEqual("red", report["overall"])
        self.assertEqual("Počítač potřebuje opravu.", report["headline"])
        report = build_report(document(**{"security.uac_enabled": False}), "cs")
        self.assertEqual("orange", report["overall"])

    def test_recommendations_are_numbered_by_urgency_and_merged(self):
        report = build_report(document(**{
            "security.uac_enabled": False,                       # orange, medium
            "disks.physical.0.smart.status": "failing",          # red, high
            "disks.physical.0.smart.pending_sectors": 3,         # red, same disk: one step
            "system.uptime_seconds": 30 * 86400,                 # orange, restart
            "security.windows_update.pending_reboot": True,      # orange, restart again
            "disks.volumes.0.free_bytes": 8 * GiB,               # red, medium: after the high one
        }), "cs")
        texts = [r["text"] for r in report["recommendations"]]
        self.assertEqual(4, len(texts), texts)  # one step per disk, one restart
        self.assertIn("vyměnit", texts[0])
        self.assertIn("uvolněte místo", texts[1])
        self.assertEqual("high", report["recommendations"][0]["risk"])
        for rec in report["recommendations"]:
            self.assertIn(rec["risk"], ("low", "medium", "high"))
            self.assertTrue(rec["why"])
            self.assertIn(rec["area"], AREAS)

    def test_at_most_twenty_recommendations(self):
        apps = [{"name": f"QuickTime {i}"} for i in range(30)]
        report = build_report(document(applications=apps), "cs")
        self.assertEqual(20, len(report["recommendations"]))

    def test_many_findings_are_folded(self):
        devices = [{"name": f"Dev {i}", "status": "problem", "problem_code": 10} for i in range(14)]
        own = section(build_report(document(devices=devices), "cs"), "drivers")
        self.assertEqual(11, len(own["findings"]))
        self.assertIn("4", own["findings"][-1]["text"])

    def test_slovak(self):
        report = build_report(document(**{"security.uac_enabled": False}), "sk")
        self.assertEqual("sk", report["language"])
        self.assertEqual("Zabezpečenie", section(report, "security")["title"])
        self.assertIn("Kontrola používateľských kont (UAC) je vypnutá.",
                      [f["text"] for f in section(report, "security")["findings"]])
        self.assertIn("Zapnite", report["recommendations"][0]["text"])

    def test_other_language_falls_back_to_czech(self):
        self.assertEqual("cs", build_report(BASE, "en")["language"])

    def test_system_advice_for_retired_releases(self):
        cases = [
            ("xp without the hardware for 11", {"system.os.family": "xp", "system.bios": {},
                                                "system.memory.total_mb": 1024}, "replace"),
            ("xp without firmware facts", {"system.os.family": "xp", "system.bios": {}}, "replace"),
            ("10 ready for 11", {"system.os.family": "10", "collected_at": "2026-01-01T00:00:00Z"},
             "upgrade_to_11"),
            ("10 without TPM", {"system.os.family": "10", "system.bios.tpm_version": "1.2"}, "esu_or_replace"),
            ("10 without firmware facts", {"system.os.family": "10", "system.bios": {}}, "check_for_11"),
            ("7 with little memory and no facts", {"system.os.family": "7", "system.bios": {},
                                                   "system.memory.total_mb": 2048}, "replace"),
        ]
        for name, changes, route in cases:
            with self.subTest(name):
                report = build_report(document(**changes), "cs")
                self.assertEqual(route, report["system_advice"]["path"])
                self.assertTrue(report["system_advice"]["text"])
                self.assertEqual("red", section(report, "system")["status"])

    def test_ltsc_is_still_supported(self):
        report = build_report(document(**{"system.os.family": "10", "system.os.edition_id": "EnterpriseS",
                                          "system.os.build": 19044}), "cs")
        self.assertEqual("green", section(report, "system")["status"])
        self.assertNotIn("system_advice", report)

    def test_admin_hint_only_when_not_elevated(self):
        errors = [{"section": "disks.smart", "message": "Nelze."}]
        elevated = build_report(document(errors=errors), "cs")["recommendations"]
        plain = build_report(document(errors=errors, **{"agent.elevated": False}), "cs")["recommendations"]
        self.assertEqual([], elevated)
        self.assertIn("jako správce", plain[0]["text"])

    def test_an_empty_document_rates_nothing(self):
        report = build_report({}, "cs")
        dump = json.dumps(report, ensure_ascii=False, indent=1)
        self.assertEqual({"unknown"}, {s["status"] for s in report["sections"]}, dump)
        self.assertEqual("orange", report["overall"])
        self.assertEqual("Část počítače se nepodařilo zkontrolovat.", report["headline"])
        self.assertIn("nepodařilo se zjistit 7", report["summary"])
        self.assertEqual([], report["recommendations"], dump)

    def test_areas_without_data_are_unknown(self):
        timeout = "Časový limit vypršel, tato část chybí."
        cases = [
            # name, changes, areas left without data
            ("devices section timed out",
             {"devices": [], "errors": [{"section": "devices", "message": timeout}]}, {"drivers"}),
            ("no devices at all", {"devices": []}, {"drivers"}),
            ("disks section timed out",
             {"disks": {"volumes": [], "physical": [], "space_usage": []},
              "errors": [{"section": "disks", "message": timeout}]}, {"disk"}),
            ("only a removable volume", {"disks": {"volumes": [
                {"mount": "E:", "kind": "removable", "total_bytes": GiB, "free_bytes": GiB}]}}, {"disk"}),
            ("autostart empty after a failed source",
             {"autostart": [], "errors": [{"section": "autostart.tasks", "message": "Nelze."}]}, {"startup"}),
            ("autostart missing", {"autostart": None}, {"startup"}),
            ("applications section failed",
             {"applications": [], "errors": [{"section": "applications", "message": "neočekávaná chyba: x"}]},
             {"applications"}),
            ("security section timed out",
             {"security": {"antivirus": [], "browser_extensions": []},
              "errors": [{"section": "security", "message": timeout}]}, {"security", "updates"}, {"applications"}),
            ("nothing known about updates", {"security.windows_update": {"auto_update": "unknown"}}, {"updates"}),
            ("system section timed out",
             {"system": {"os": {"family": "unknown"}, "computer": {"chassis": "unknown"}},
              "errors": [{"section": "system", "message": timeout}]}, {"system"}),
        ]
        for name, changes, areas, *partly in cases:
            partly = partly[0] if partly else set()  # areas that lost only a part: their light is unknown too
            with self.subTest(name):
                report = build_report(document(**changes), "cs")
                dump = json.dumps(report, ensure_ascii=False, indent=1)
                lights = {s["area"]: s["status"] for s in report["sections"]}
                self.assertEqual({a: "unknown" for a in areas | partly},
                                 {a: v for a, v in lights.items() if a in areas | partly}, dump)
                self.assertEqual({"green"}, {v for a, v in lights.items() if a not in areas | partly}, dump)
                for area in areas:
                    own = section(report, area)
                    self.assertEqual(["unknown"], [f["status"] for f in own["findings"]], dump)
                    self.assertIn("nepodařilo zjistit", own["text"])
                self.assertEqual("orange", report["overall"])
                self.assertEqual("Část počítače se nepodařilo zkontrolovat.", report["headline"])
                self.assertEqual([], report["recommendations"], "a step drawn from missing data")
                self.assertNotIn("system_advice", report)

    def test_the_error_is_the_reason_shown(self):
        report = build_report(document(**{"devices": [], "agent.elevated": False, "errors": [
            {"section": "devices", "message": "Seznam zařízení nelze přečíst."}]}), "cs")
        finding = section(report, "drivers")["findings"][0]
        self.assertIn("devices: Seznam zařízení nelze přečíst.", finding["detail"])
        self.assertIn("jako správce", report["recommendations"][0]["text"])

    def test_empty_lists_that_are_real_answers(self):
        cases = [
            ("no autostart entries", {"autostart": []}, "startup", "green"),
            ("no programs", {"applications": []}, "applications", "green"),
            ("programs known, extensions failed",
             {"errors": [{"section": "security.browser_extensions", "message": "Nelze."}]}, "applications",
             "unknown"),
            ("antivirus query failed", {"security.antivirus": [], "security.defender": {"present": False},
                                        "errors": [{"section": "security.antivirus", "message": "WMI."}]},
             "security", "unknown"),
        ]
        for name, changes, area, light in cases:
            with self.subTest(name):
                report = build_report(document(**changes), "cs")
                own = section(report, area)
                self.assertEqual(light, own["status"], json.dumps(own, ensure_ascii=False, indent=1))

    def test_a_failed_antivirus_query_is_no_missing_antivirus(self):
        report = build_report(document(**{
            "security.antivirus": [], "security.defender": {"present": False},
            "errors": [{"section": "security.antivirus", "message": "WMI neodpovídá."}]}), "cs")
        texts = {f["text"]: f["status"] for f in section(report, "security")["findings"]}
        self.assertEqual("unknown", texts["Zda je zapnutý antivirus, se nepodařilo zjistit."], texts)
        self.assertNotIn("Nenašli jsme žádný zapnutý antivirus.", texts)
        self.assertEqual([], [r for r in report["recommendations"] if "antivir" in r["text"]])

    def test_odd_values_never_break_the_rules(self):
        odd = [None, True, -1, 2 ** 70, 1.5e308, float("nan"), "", "x" * 5000, [], {}, [1, "a", None],
               {"a": {"b": []}}]
        for trial, doc in enumerate(scrambled(BASE, odd, random.Random(7), 400, 3)):
            with self.subTest(trial=trial):
                report = build_report(doc, "cs")
                json.dumps(report, allow_nan=False)
                self.assertIn(report["overall"], ("green", "orange", "red"))
