"""Verdicts on whole documents as the agent writes them: the fixture machines' golden
branches put together, edited only where a case needs a value the agent writes in that
situation (a timed-out section's defaults and error entry, a wrong clock, another release)."""
import copy
import json
import os
import random
import unittest
from datetime import datetime, timedelta, timezone

from vadrelo_service.doc import parse_time
from vadrelo_service.report import build_report

from .test_rules import scrambled

MACHINES = os.path.join(os.path.dirname(__file__), "..", "..", "agent", "testdata", "machines")
# Documents the real program wrote under Wine (tests/e2e/winerun.py, run_offline in the base prefix).
RUNS = os.path.join(os.path.dirname(__file__), "data")
SECTIONS = ("system", "devices", "disks", "autostart", "applications", "security")
COLLECTED = "2024-03-01T10:00:00Z"
GiB = 1024 ** 3

# What the section runner writes for a section that gave nothing, and the
# defaults its branch keeps then.
TIMED_OUT = {"section": "security", "message": "Časový limit vypršel, tato část chybí."}
SECURITY_DEFAULTS = {"antivirus": [], "firewall": {}, "defender": {"present": False}, "windows_update": {},
                     "browser_extensions": []}
SYSTEM_DEFAULTS = {"os": {"family": "unknown", "version": "0.0.0", "arch": "x86"},
                   "computer": {"chassis": "unknown"}, "cpu": {"name": "unknown"}, "memory": {"total_mb": 0}}


def machine(name, **goldens):
    """The whole document of a fixture machine; goldens picks another golden file for a
    section (security="security-server")."""
    doc = {"schema_version": 1,
           "agent": {"version": "0.1.0", "build": "legacy", "go": "GCC 12.2.0", "arch": "386", "elevated": True},
           "collected_at": COLLECTED, "duration_ms": 41250, "locale": "cs", "errors": []}
    for section in SECTIONS:
        with open(os.path.join(MACHINES, name, "golden", goldens.get(section, section) + ".json"),
                  encoding="utf-8") as f:
            branch = json.load(f)
        doc["errors"] += branch.pop("errors", [])
        doc.update(branch)
    return doc


def wine_run(name):
    with open(os.path.join(RUNS, name + ".json"), encoding="utf-8") as f:
        return json.load(f)


def edit(doc, changes):
    """Dotted-path changes; the value None removes the key, a callable maps the old value."""
    doc = copy.deepcopy(doc)
    for dotted, value in changes.items():
        *keys, last = dotted.split(".")
        target = doc
        for key in keys:
            target = target[int(key)] if isinstance(target, list) else target[key]
        last = int(last) if isinstance(target, list) else last
        if value is None:
            target.pop(last, None)
        elif callable(value):
            target[last] = value(target[last])
        else:
            target[last] = value
    return doc


def unread_devices(devices):
    """Every status query failed: each device "unknown" with no problem code, and (as the
    agent filters) no Bluetooth or software device, which it lists only with a problem."""
    kept = [d for d in devices if not d.get("instance_id", "").startswith(("BTH", "SWD"))]
    return [dict({k: v for k, v in d.items() if k != "problem_code"}, status="unknown") for d in kept]


def more_logon_programs(entries, n):
    template = next(e for e in entries if e["source"] == "registry_run" and e.get("enabled"))
    return entries + [dict(template, name=f"Tray helper {i}", command=f"C:\\Program Files\\Helper{i}\\tray.exe")
                      for i in range(n)]


def add_error(section, message):
    return lambda errors: errors + [{"section": section, "message": message}]


def release(collected, **os_fields):
    """Another Windows release on the machine, collected (and received minutes later) then."""
    return dict({"system.os." + key: value for key, value in os_fields.items()}, collected_at=collected)


def at(text):
    return parse_time(text)


# name, document, changes, options of build_report,
# {area: light}, texts that must be among the area's findings (area, light of that finding, text),
# texts no finding or step may contain
CASES = [
    # Antivirus currency
    ("Defender stand-in with 30-day-old signatures",
     machine("win10-x64", security="security-server"), {"security.defender.signature_age_days": 30}, {},
     {"security": "orange"},
     [("security", "orange", "Antivirus „Windows Defender“ je zapnutý, ale nemá aktuální databázi.")],
     ["je zapnutý a aktuální"]),
    ("Defender stand-in with 200-day-old signatures",
     machine("win10-x64", security="security-server"), {"security.defender.signature_age_days": 200}, {},
     {"security": "orange"},
     [("security", "orange", "Antivirus „Windows Defender“ je zapnutý, ale nemá aktuální databázi.")],
     ["je zapnutý a aktuální"]),
    ("Defender stand-in without a signature age",
     machine("win10-x64", security="security-server"), {"security.defender.signature_age_days": None}, {},
     {"security": "orange"},
     [("security", "unknown",
       "Antivirus „Windows Defender“ je zapnutý; zda má aktuální databázi, se nepodařilo zjistit.")],
     ["je zapnutý a aktuální"]),
    ("Defender stand-in with day-old signatures",
     machine("win10-x64", security="security-server"), {}, {},
     {"security": "orange"},
     [("security", "green", "Antivirus „Windows Defender“ je zapnutý a aktuální.")], []),
    ("third-party antivirus without an up-to-date flag",
     machine("winxp-x86"), {"security.antivirus.0.up_to_date": None}, {},
     {"security": "orange"},
     [("security", "unknown",
       "Antivirus „avast! Antivirus“ je zapnutý; zda má aktuální databázi, se nepodařilo zjistit.")],
     ["je zapnutý a aktuální"]),
    # Devices
    ("no device status could be read",
     machine("win7-x86"),
     {"devices": unread_devices, "errors": add_error("devices", "U některých zařízení se nepodařilo zjistit stav.")},
     {},
     {"drivers": "unknown"},
     [("drivers", "unknown", "U 7 z 7 zařízení se nepodařilo zjistit, zda pracují správně.")],
     ["Všechna zařízení pracují bez hlášených potíží", "Zařízení bez hlášených potíží"]),
    ("one device of nine unread beside a problem", machine("win10-x64"), {}, {},
     {"drivers": "orange"},
     [("drivers", "unknown", "U 1 z 9 zařízení se nepodařilo zjistit, zda pracují správně."),
      ("drivers", "green", "Zařízení bez hlášených potíží: 7.")], []),
    # Firewall
    ("empty firewall record", machine("win7-x86"), {"security.firewall": {}}, {},
     {"security": "orange"},
     [("security", "unknown", "Stav brány firewall se nepodařilo zjistit.")],
     ["Brána firewall je zapnutá", "Ochrana počítače je zapnutá"]),
    # Sections that gave nothing
    ("security section timed out",
     machine("win10-x64"), {"security": SECURITY_DEFAULTS, "errors": add_error(**TIMED_OUT)}, {},
     {"security": "unknown", "updates": "unknown", "applications": "unknown"},
     [("security", "unknown", "Údaje o této části počítače se nepodařilo zjistit."),
      ("applications", "unknown", "Doplňky prohlížečů se nepodařilo zjistit."),
      ("applications", "green", "Nainstalovaných programů: 10.")],
     ["Nenašli jsme žádný zapnutý antivirus", "Zapněte Microsoft Defender"]),
    ("security collector failed unexpectedly",
     machine("win11-x64"), {"security": SECURITY_DEFAULTS,
                            "errors": add_error("security", "neočekávaná chyba: std::bad_alloc")}, {},
     {"security": "unknown", "updates": "unknown"}, [],
     ["Nenašli jsme žádný zapnutý antivirus", "Brána firewall"]),
    ("system section timed out",
     machine("win11-x64"), {"system": SYSTEM_DEFAULTS, "machine_id": None,
                            "errors": add_error("system", "Časový limit vypršel, tato část chybí.")}, {},
     {"system": "unknown"}, [("system", "unknown", "Údaje o této části počítače se nepodařilo zjistit.")],
     ["málo operační paměti", "Verzi Windows se nepodařilo zjistit"]),
    # The PC's clock
    ("clock in 2019, received in 2026",
     machine("win10-x64"), {"collected_at": "2019-06-01T10:00:00Z"}, {"received_at": at("2026-03-02T09:00:00Z")},
     {"system": "red", "updates": "orange"},
     [("system", "red", "Windows 10 Pro už nedostává bezpečnostní aktualizace (podpora skončila 14.10.2025)."),
      ("system", "orange",
       "Hodiny počítače jdou špatně: při kontrole ukazovaly 1.6.2019, skutečné datum bylo 2.3.2026."),
      ("updates", "orange", "Aktualizace se neinstalovaly už 764 dní (naposledy 27.1.2024).")],
     ["je podporovaný systém"]),
    ("clock two days ahead", machine("win11-x64"), {}, {"received_at": at("2024-02-28T09:00:00Z")},
     {"system": "orange"}, [("system", "orange", "Hodiny počítače jdou špatně")], []),
    ("clock right within hours", machine("win11-x64"), {}, {"received_at": at("2024-03-01T13:30:00Z")},
     {"system": "green"}, [], ["Hodiny počítače"]),
    ("saved file dated two days ahead", machine("win11-x64"), {},
     {"received_at": at("2024-02-28T09:00:00Z"), "from_file": True},
     {"system": "orange"}, [("system", "orange", "Hodiny počítače jdou špatně")], []),
    ("saved file uploaded three weeks later", machine("win11-x64"), {},
     {"received_at": at("2024-03-22T09:00:00Z"), "from_file": True},
     {"system": "green"}, [], ["Hodiny počítače"]),
    # Support table: servers, long-term servicing and IoT
    ("Windows Server 2012 R2 in 2024",
     machine("win10-x64", system="system-server"),
     {"system.os.product_name": "Windows Server 2012 R2 Standard", "system.os.version": "6.3.9600.21620",
      "system.os.major": 6, "system.os.minor": 3, "system.os.build": 9600, "system.os.edition_id": "ServerStandard",
      "system.os.display_version": None}, {},
     {"system": "red"},
     [("system", "red", "Windows Server 2012 R2 Standard už nedostává bezpečnostní aktualizace "
                        "(podpora skončila 10.10.2023).")], ["Windows 11"]),
    ("Windows Server 2019", machine("win10-x64", system="system-server"), {}, {},
     {"system": "green"},
     [("system", "green", "Windows Server 2019 Standard je podporovaný systém (opravy do 9.1.2029).")], []),
    ("Windows Server 2008 R2 known only by its name", machine("win7-x86", system="system-server-no-version"),
     {"system.os.major": None, "system.os.minor": None, "system.os.build": None, "system.os.version": "0.0.0"}, {},
     {"system": "red"}, [("system", "red", "(podpora skončila 14.1.2020)")], []),
    ("Windows 10 IoT Enterprise LTSC 2021 in 2027", machine("win10-x64"),
     release("2027-06-01T09:00:00Z", product_name="Windows 10 IoT Enterprise LTSC", edition_id="IoTEnterpriseS",
             build=19044, version="10.0.19044.5965", display_version="21H2"), {},
     {"system": "green"},
     [("system", "green", "Windows 10 IoT Enterprise LTSC je podporovaný systém (opravy do 13.1.2032).")],
     ["podpora skončila"]),
    ("Windows 10 Enterprise LTSC 2021 in 2027", machine("win10-x64"),
     release("2027-06-01T09:00:00Z", product_name="Windows 10 Enterprise LTSC", edition_id="EnterpriseS",
             build=19044, version="10.0.19044.5965", display_version="21H2"), {},
     {"system": "red"}, [("system", "red", "(podpora skončila 12.1.2027)")], []),
    ("Windows 11 IoT Enterprise LTSC 2024 in 2028", machine("win11-x64"),
     release("2028-01-03T09:00:00Z", product_name="Windows 11 IoT Enterprise LTSC", edition_id="IoTEnterpriseS",
             build=26100, version="10.0.26100.4349", display_version="24H2"), {},
     {"system": "green"},
     [("system", "green", "Windows 11 IoT Enterprise LTSC je podporovaný systém (opravy do 10.10.2034).")],
     ["už nedostává"]),
    ("Windows 11 Enterprise LTSC 2024 in 2028", machine("win11-x64"),
     release("2028-01-03T09:00:00Z", product_name="Windows 11 Enterprise LTSC", edition_id="EnterpriseS",
             build=26100, version="10.0.26100.4349", display_version="24H2"), {},
     {"system": "green"},
     [("system", "green", "Windows 11 Enterprise LTSC je podporovaný systém (opravy do 9.10.2029).")], ["už nedostává"]),
    ("Windows Server 2022", machine("win10-x64", system="system-server"),
     {"system.os.product_name": "Windows Server 2022 Datacenter", "system.os.build": 20348,
      "system.os.version": "10.0.20348.2113", "system.os.display_version": "21H2"}, {},
     {"system": "green"},
     [("system", "green", "Windows Server 2022 Datacenter je podporovaný systém (opravy do 14.10.2031).")], []),
    ("a server build not in the table", machine("win10-x64", system="system-server"),
     {"system.os.product_name": "Windows Server Datacenter", "system.os.build": 25398,
      "system.os.version": "10.0.25398.531", "system.os.display_version": "23H2"}, {},
     {"system": "unknown"},
     [("system", "unknown",
       "Zda Windows Server Datacenter ještě dostává bezpečnostní opravy, se nepodařilo zjistit.")],
     ["je podporovaný systém"]),
    # Free space
    ("external disk reported as fixed, 2 % free",
     machine("win11-x64"), {"disks.volumes": lambda v: v + [{"mount": "F:", "label": "Zaloha", "filesystem": "NTFS",
                                                             "kind": "fixed", "total_bytes": 2000381014016,
                                                             "free_bytes": 40007620280, "is_system": False}]}, {},
     {"disk": "orange"}, [("disk", "orange", "Na disku F: dochází místo")], ["Na disku F: skoro není místo"]),
    ("12 GB free on a 250 GB system disk", machine("win7-x86"), {"disks.volumes.0.free_bytes": 12 * GiB}, {},
     {"disk": "orange"}, [("disk", "orange", "Na disku C: dochází místo: volných 12,0 GB")], ["skoro není místo"]),
    ("3 GB free on a 250 GB system disk", machine("win7-x86"), {"disks.volumes.0.free_bytes": 3 * GiB}, {},
     {"disk": "red"}, [("disk", "red", "Na disku C: skoro není místo: volných 3,0 GB")], []),
    ("Windows on E:, a full C: is a data volume", machine("win10-x64"),
     {"disks.volumes.0.is_system": False, "disks.volumes.2.is_system": True,
      "disks.volumes.0.free_bytes": 1 * GiB}, {},
     {"disk": "red"}, [("disk", "orange", "Na disku C: dochází místo")], ["Na disku C: skoro není místo"]),
    # Windows Update
    ("update mode not known", machine("win11-x64"), {"security.windows_update.auto_update": "unknown"}, {},
     {"updates": "unknown"},
     [("updates", "unknown", "Zda se Windows aktualizují automaticky, se nepodařilo zjistit."),
      ("updates", "green", "Poslední instalace aktualizací: 14.2.2024.")], ["Windows se aktualizují."]),
    # Logon programs
    ("26 logon programs", machine("win11-x64"), {"autostart": lambda a: more_logon_programs(a, 19)}, {},
     {"startup": "orange"}, [("startup", "orange", "Při přihlášení se spouští příliš mnoho programů: 26.")], []),
    # Unreadable values
    ("SMART of an NVMe disk not read",
     machine("win11-x64"), {"disks.physical.0.smart": {"status": "unknown"},
                            "errors": add_error("disks.smart", "Disk 0 neposkytl údaje o svém stavu (SMART).")}, {},
     {"disk": "unknown"},
     [("disk", "unknown", "Stav disku „SAMSUNG MZVL2512HCJQ-00BL7“ (SMART) se nepodařilo zjistit."),
      ("disk", "unknown", "Některé údaje se nepodařilo zjistit: 2.")],
     ["dochází místo, nebo hlásí opotřebení či chyby", "nehlásí žádné chyby"]),
    # Since Vista a standard user cannot list C:\Windows\Temp, so the fixtures' non-elevated
    # documents carry that space-usage entry and their disk area is partly unknown.
    ("USB stick without health data", machine("win11-x64"), {}, {},
     {"disk": "unknown"},
     [("disk", "green", "Disk „Kingston DataTraveler 3.0“ svůj stav (SMART) přes toto připojení nehlásí.")], []),
    ("computer model not read",
     machine("win11-x64"), {"system.computer": {"chassis": "unknown"},
                            "errors": add_error("system.computer", "Výrobce a model počítače se nepodařilo zjistit.")},
     {}, {"system": "unknown"}, [("system", "unknown", "Některé údaje se nepodařilo zjistit: 1.")],
     ["Systém potřebuje pozornost"]),
    # Temperature by kind of drive
    ("NVMe at 62 °C", machine("win11-x64"), {"disks.physical.0.smart.temperature_c": 62}, {},
     {"disk": "unknown"}, [], ["vysokou teplotu", "Vyčistěte počítač od prachu"]),
    ("NVMe at 74 °C", machine("win11-x64"), {"disks.physical.0.smart.temperature_c": 74}, {},
     {"disk": "orange"}, [("disk", "orange", "má vysokou teplotu: 74 °C")], []),
    ("SATA SSD at 65 °C", machine("win7-x86"), {"disks.physical.0.smart.temperature_c": 65}, {},
     {"disk": "unknown"}, [], ["vysokou teplotu"]),
    ("hard disk at 62 °C", machine("win10-x64"), {"disks.physical.1.smart.temperature_c": 62}, {},
     {"disk": "red"}, [("disk", "orange", "Disk „VBOX HARDDISK“ má vysokou teplotu: 62 °C.")], []),
    ("drive of unknown kind at 62 °C", machine("winxp-x86"), {"disks.physical.0.smart.temperature_c": 62}, {},
     {"disk": "orange"}, [("disk", "orange", "Disk „ST380815AS“ má vysokou teplotu: 62 °C.")], []),
    # Health counts
    ("sector counts left absent", machine("winxp-x86"),
     {"disks.physical.0.smart.pending_sectors": None, "disks.physical.0.smart.reallocated_sectors": None}, {},
     {"disk": "green"}, [("disk", "green", "Disk „ST380815AS“ nehlásí žádné chyby (SMART).")],
     ["sektory", "vyměnit"]),
    ("vendor-packed pending count from an older agent", machine("winxp-x86"),
     {"disks.physical.0.smart.pending_sectors": 4246863874}, {},
     {"disk": "green"}, [], ["nestabilní sektory", "vyměnit"]),
    ("NVMe media errors", machine("win11-x64"), {"disks.physical.0.smart.media_errors": 3}, {},
     {"disk": "orange"},
     [("disk", "orange", "Disk „SAMSUNG MZVL2512HCJQ-00BL7“ hlásí chyby při čtení dat: 3.")],
     ["nehlásí žádné chyby", "Hned si zálohujte"]),
    ("NVMe without media errors", machine("win11-x64"), {"disks.physical.0.smart.media_errors": 0}, {},
     {"disk": "unknown"}, [("disk", "green", "Disk „SAMSUNG MZVL2512HCJQ-00BL7“ nehlásí žádné chyby (SMART).")],
     ["chyby při čtení"]),
]

CASES += [
    # Under Wine no device state, disk health, antivirus list, firewall profile or update mode is
    # read: each is unknown, none is fine.
    ("Wine offline run", wine_run("wine-offline-win64"), {}, {},
     {"drivers": "unknown", "disk": "unknown", "security": "orange", "updates": "unknown", "system": "red",
      "startup": "green"},
     [("drivers", "unknown", "U 6 z 6 zařízení se nepodařilo zjistit, zda pracují správně."),
      ("disk", "unknown", "Stav disku „disk 0“ (SMART) se nepodařilo zjistit."),
      ("security", "unknown", "Zda je zapnutý antivirus, se nepodařilo zjistit."),
      ("security", "unknown", "Stav brány firewall se nepodařilo zjistit."),
      ("security", "orange", "Řízení uživatelských účtů (UAC) je vypnuté."),
      ("updates", "unknown", "Zda se Windows aktualizují automaticky, se nepodařilo zjistit."),
      ("system", "unknown", "Některé údaje se nepodařilo zjistit: 1.")],
     ["Všechna zařízení pracují", "Brána firewall je zapnutá", "Nenašli jsme žádný zapnutý antivirus",
      "dochází místo, nebo hlásí opotřebení", "Windows se aktualizují."]),
]

# Steps a case must list (its name, a text of the step).
STEPS = {
    "Defender stand-in with 30-day-old signatures": "Aktualizujte antivirus „Windows Defender“",
    "clock in 2019, received in 2026": "nechte vyměnit baterii na základní desce (CMOS)",
    "clock two days ahead": "Nastavte správné datum a čas",
    "NVMe media errors": "Zálohujte si důležitá data z disku „SAMSUNG MZVL2512HCJQ-00BL7“",
    "Windows Server 2012 R2 in 2024": "Převeďte server na podporovanou verzi Windows Server.",
}


def received_soon(doc):
    return parse_time(doc["collected_at"]) + timedelta(minutes=4)


class VerdictTable(unittest.TestCase):
    def test_each_document_gets_its_verdict(self):
        for name, base, changes, options, lights, wanted, banned in CASES:
            with self.subTest(name):
                doc = edit(base, changes)
                options = dict({"received_at": received_soon(doc)}, **options)
                report = build_report(doc, "cs", **options)
                json.dumps(report, allow_nan=False)
                dump = json.dumps(report, ensure_ascii=False, indent=1)
                sections = {s["area"]: s for s in report["sections"]}
                self.assertEqual(lights, {area: sections[area]["status"] for area in lights}, dump)
                for area, light, text in wanted:
                    shown = [(f["status"], f["text"]) for f in sections[area]["findings"]]
                    self.assertTrue(any(text in t and s == light for s, t in shown),
                                    f"no {light} finding with {text!r} in {area}: {shown}")
                words = [f["text"] for s in report["sections"] for f in s["findings"]] + \
                    [s["text"] for s in report["sections"]] + [r["text"] for r in report["recommendations"]] + \
                    [report.get("system_advice", {}).get("text", "")]
                for text in banned:
                    self.assertEqual([], [w for w in words if text in w], f"{text!r} said")
                if name in STEPS:
                    steps = [r["text"] for r in report["recommendations"]]
                    self.assertTrue(any(STEPS[name] in s for s in steps), f"no step {STEPS[name]!r} in {steps}")
                # An area that is unknown as a whole says so in its text and draws no step.
                for area, section in sections.items():
                    if [f["status"] for f in section["findings"]] == ["unknown"] and \
                            section["findings"][0]["text"] == "Údaje o této části počítače se nepodařilo zjistit.":
                        self.assertEqual("Stav se nepodařilo zjistit, údaje z počítače chybí.", section["text"])
                        self.assertNotIn(area, {r["area"] for r in report["recommendations"]})
                self.assertIn(report["overall"], ("green", "orange", "red"))

    def test_a_partly_unknown_area_says_so(self):
        doc = edit(machine("win11-x64"), {"disks.physical.0.smart": {"status": "unknown"}})
        disk = next(s for s in build_report(doc, "cs", received_at=received_soon(doc))["sections"]
                    if s["area"] == "disk")
        self.assertEqual("unknown", disk["status"])
        self.assertEqual("Část údajů se nepodařilo zjistit; v tom, co zjistit šlo, jsme potíže nenašli.",
                         disk["text"])

    def test_the_receive_time_defaults_to_now(self):
        # A document collected now against the service's own clock: no clock finding.
        doc = machine("win11-x64")
        doc["collected_at"] = datetime.now(timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
        texts = [f["text"] for s in build_report(doc, "cs")["sections"] for f in s["findings"]]
        self.assertEqual([], [t for t in texts if "Hodiny počítače" in t])
        # The fixture's date against the service's clock, years later: the clock is wrong.
        texts = [f["text"] for s in build_report(machine("win11-x64"), "cs")["sections"] for f in s["findings"]]
        self.assertTrue([t for t in texts if "Hodiny počítače" in t], texts)

    def test_odd_values_in_real_documents_never_break_the_rules(self):
        odd = [None, True, -1, 2 ** 70, float("nan"), "", "x" * 3000, [], {}, "unknown", 0]
        rng = random.Random(28)
        for name in ("winxp-x86", "win7-x86", "win10-x64", "win11-x64"):
            for trial, doc in enumerate(scrambled(machine(name), odd, rng, 100, 4)):
                with self.subTest(machine=name, trial=trial):
                    report = build_report(doc, rng.choice(("cs", "sk")), received_at=at(COLLECTED))
                    json.dumps(report, allow_nan=False)
                    self.assertIn(report["overall"], ("green", "orange", "red"))

if __name__ == "__main__":
    unittest.main()
