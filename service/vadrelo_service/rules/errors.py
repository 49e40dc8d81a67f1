"""Collection errors: what the agent could not find out, shown in its area."""

from ..doc import flag, label, obj, objs, text
from .common import UNKNOWN, Finding, Recommendation

# Error sections are "<section>" or "<section>.<key>".
SECTION_AREA = {
    "system": "system", "devices": "drivers", "disks": "disk", "autostart": "startup",
    "applications": "applications", "security": "security",
}
KEY_AREA = {"security.windows_update": "updates", "security.browser_extensions": "applications"}
# A section that failed as a whole leaves every area it feeds without data.
SECTION_FEEDS = {"security": ("security", "updates")}
DETAIL_LIMIT = 600
# The entries the agent's section runner writes when a section gave nothing:
# its budget ran out, or its collector (or writing its result) failed
# unexpectedly. The branch then holds only the document's defaults.
TIMED_OUT = "Časový limit vypršel, tato část chybí."
UNEXPECTED = "neočekávaná chyba: "

TEXTS = {
    "err.some": {
        "cs": "Některé údaje se nepodařilo zjistit: {n}.",
        "sk": "Niektoré údaje sa nepodarilo zistiť: {n}.",
    },
    "err.admin.fix": {
        "cs": "Spusťte kontrolu znovu jako správce (pravým tlačítkem > Spustit jako správce), výsledek bude úplnější.",
        "sk": "Spustite kontrolu znova ako správca (pravým tlačidlom > Spustiť ako správca), výsledok bude úplnejší.",
    },
    "err.admin.why": {
        "cs": "Bez oprávnění správce nejdou některé části počítače, například stav disků, přečíst.",
        "sk": "Bez oprávnení správcu nejdú niektoré časti počítača, napríklad stav diskov, prečítať.",
    },
}

def area_of(section):
    if section in KEY_AREA:
        return KEY_AREA[section]
    return SECTION_AREA.get(section.split(".", 1)[0], "system")


def _entries(document):
    """(section, message) of each error entry that says something."""
    for entry in objs(document.get("errors")):
        section = label(entry.get("section"), 64) or "agent"
        message = label(entry.get("message"), 200)
        if message:
            yield section, message


def whole_failures(document):
    """Names of the sections that gave nothing but their defaults."""
    lost = set()
    for entry in objs(obj(document).get("errors")):
        section, message = text(entry.get("section")), text(entry.get("message"))
        if section in SECTION_AREA and (message == TIMED_OUT or message.startswith(UNEXPECTED)):
            lost.add(section)
    return lost


def areas_lost(document):
    """Areas whose whole section gave nothing: they are unknown whatever the
    defaults of their branch say."""
    return {area for section in whole_failures(document)
            for area in SECTION_FEEDS.get(section, (SECTION_AREA[section],))}


def failures(document):
    """Area -> (section, message) of each error entry that concerns it:
    what its collection lost."""
    by_area = {}
    for section, message in _entries(document):
        for area in SECTION_FEEDS.get(section, (area_of(section),)):
            by_area.setdefault(area, []).append((section, message))
    return by_area


def check(document, ctx):
    by_area = {area: [f"{section}: {message}" for section, message in entries]
               for area, entries in failures(document).items()}
    fix = None
    if by_area and flag(obj(document.get("agent")).get("elevated")) is False:
        fix = Recommendation("err.admin", ctx.t("err.admin.fix"), ctx.t("err.admin.why"), "low")
    findings = []
    for area, lines in by_area.items():
        detail = "; ".join(lines)
        if len(detail) > DETAIL_LIMIT:
            detail = detail[: DETAIL_LIMIT - 1] + "…"
        # What could not be read is unknown, not a fault of the machine.
        findings.append(Finding(area, UNKNOWN, ctx.t("err.some", n=len(lines)),
                                f"errors={len(lines)}: {detail}", fix))
    return findings
