"""Builds the report document from an uploaded diagnostics document."""

from datetime import datetime, timezone

from .doc import obj
from .rules import applications, disk, drivers, errors, security, startup, system, updates
from .rules.common import AREAS, GREEN, LANGUAGES, ORANGE, RED, SEVERITY, UNKNOWN, Context, Finding, worst

# A rule module has TEXTS and check(document, ctx) -> findings. A module with
# an AREA may also have answered(document, failed_sections) -> bool: False
# when the document gives no real answer for its area (for example an empty
# list that the collection left empty because it failed). An area is rated
# only from findings of such rules; without any, or when one says it was not
# answered, the area is "unknown".
RULES = (drivers, disk, startup, applications, security, updates, system, errors)
MAX_RECOMMENDATIONS = 20
RISKS = ("low", "medium", "high")

TEXTS = {
    "area.drivers": {"cs": "Součásti počítače", "sk": "Súčasti počítača"},
    "area.disk": {"cs": "Disk", "sk": "Disk"},
    "area.startup": {"cs": "Spouštění", "sk": "Spúšťanie"},
    "area.applications": {"cs": "Programy", "sk": "Programy"},
    "area.security": {"cs": "Zabezpečení", "sk": "Zabezpečenie"},
    "area.updates": {"cs": "Aktualizace", "sk": "Aktualizácie"},
    "area.system": {"cs": "Systém", "sk": "Systém"},
    "text.drivers.green": {
        "cs": "Všechna zařízení pracují bez hlášených potíží.",
        "sk": "Všetky zariadenia pracujú bez hlásených problémov.",
    },
    "text.drivers.bad": {
        "cs": "Některá zařízení hlásí potíže s ovladačem nebo nefungují.",
        "sk": "Niektoré zariadenia hlásia problémy s ovládačom alebo nefungujú.",
    },
    "text.disk.green": {
        "cs": "Na discích je dost místa a nehlásí chyby.",
        "sk": "Na diskoch je dosť miesta a nehlásia chyby.",
    },
    "text.disk.bad": {
        "cs": "Disk potřebuje pozornost: dochází místo, nebo hlásí opotřebení či chyby.",
        "sk": "Disk potrebuje pozornosť: dochádza miesto alebo hlási opotrebenie či chyby.",
    },
    "text.startup.green": {
        "cs": "Při startu se spouští přiměřené množství programů.",
        "sk": "Pri štarte sa spúšťa primerané množstvo programov.",
    },
    "text.startup.bad": {
        "cs": "Při startu se spouští hodně programů nebo položky, které už neexistují.",
        "sk": "Pri štarte sa spúšťa veľa programov alebo položky, ktoré už neexistujú.",
    },
    "text.applications.green": {
        "cs": "U nainstalovaných programů jsme nenašli nic neobvyklého.",
        "sk": "Pri nainštalovaných programoch sme nenašli nič neobvyklé.",
    },
    "text.applications.bad": {
        "cs": "Některé programy nebo doplňky prohlížečů stojí za kontrolu.",
        "sk": "Niektoré programy alebo doplnky prehliadačov stoja za kontrolu.",
    },
    "text.security.green": {"cs": "Ochrana počítače je zapnutá.", "sk": "Ochrana počítača je zapnutá."},
    "text.security.bad": {
        "cs": "Některá ochrana počítače chybí nebo je vypnutá.",
        "sk": "Niektorá ochrana počítača chýba alebo je vypnutá.",
    },
    "text.updates.green": {"cs": "Windows se aktualizují.", "sk": "Windows sa aktualizujú."},
    "text.updates.bad": {
        "cs": "Aktualizace Windows neprobíhají, jak by měly.",
        "sk": "Aktualizácie Windows neprebiehajú, ako by mali.",
    },
    "text.system.green": {"cs": "Systém a paměť jsou v pořádku.", "sk": "Systém a pamäť sú v poriadku."},
    "text.system.bad": {"cs": "Systém potřebuje pozornost.", "sk": "Systém potrebuje pozornosť."},
    "text.partial": {
        "cs": "Část údajů se nepodařilo zjistit; v tom, co zjistit šlo, jsme potíže nenašli.",
        "sk": "Časť údajov sa nepodarilo zistiť; v tom, čo zistiť išlo, sme problémy nenašli.",
    },
    "text.unknown": {
        "cs": "Stav se nepodařilo zjistit, údaje z počítače chybí.",
        "sk": "Stav sa nepodarilo zistiť, údaje z počítača chýbajú.",
    },
    "finding.none": {"cs": "Nenašli jsme žádný problém.", "sk": "Nenašli sme žiadny problém."},
    "finding.unknown": {
        "cs": "Údaje o této části počítače se nepodařilo zjistit.",
        "sk": "Údaje o tejto časti počítača sa nepodarilo zistiť.",
    },
    "headline.green": {"cs": "Počítač je v dobrém stavu.", "sk": "Počítač je v dobrom stave."},
    "headline.orange": {
        "cs": "Počítač je v pořádku, ale pár věcí stojí za pozornost.",
        "sk": "Počítač je v poriadku, ale pár vecí stojí za pozornosť.",
    },
    "headline.red": {"cs": "Počítač potřebuje opravu.", "sk": "Počítač potrebuje opravu."},
    "headline.unknown": {
        "cs": "Část počítače se nepodařilo zkontrolovat.",
        "sk": "Časť počítača sa nepodarilo skontrolovať.",
    },
    "summary.counts": {
        "cs": "Zkontrolovali jsme {n} oblastí: v pořádku {green}, stojí za pozornost {orange}, "
              "potřebuje opravu {red}.",
        "sk": "Skontrolovali sme {n} oblastí: v poriadku {green}, stojí za pozornosť {orange}, "
              "potrebuje opravu {red}.",
    },
    "summary.counts.unknown": {
        "cs": "Zkontrolovali jsme {n} oblastí: v pořádku {green}, stojí za pozornost {orange}, "
              "potřebuje opravu {red}, nepodařilo se zjistit {unknown}.",
        "sk": "Skontrolovali sme {n} oblastí: v poriadku {green}, stojí za pozornosť {orange}, "
              "potrebuje opravu {red}, nepodarilo sa zistiť {unknown}.",
    },
    "summary.steps": {
        "cs": "Níže najdete doporučené kroky seřazené od nejdůležitějšího.",
        "sk": "Nižšie nájdete odporúčané kroky zoradené od najdôležitejšieho.",
    },
    "summary.nothing": {"cs": "Nic dalšího teď dělat nemusíte.", "sk": "Nič ďalšie teraz robiť nemusíte."},
    "disclosure": {
        "cs": "Zprávu sestavila pevná pravidla referenční služby, bez umělé inteligence.",
        "sk": "Správu zostavili pevné pravidlá referenčnej služby, bez umelej inteligencie.",
    },
}

CATALOGUE = dict(TEXTS)
for _module in RULES:
    CATALOGUE.update(_module.TEXTS)


def reference_time(received_at=None):
    """When the service received the document (an aware datetime; a naive one
    is taken as UTC), else now. Rules about age count from it: the PC's own
    clock, which dated the document, may be wrong."""
    if not isinstance(received_at, datetime):
        return datetime.now(timezone.utc)
    if received_at.tzinfo is None:
        return received_at.replace(tzinfo=timezone.utc)
    return received_at.astimezone(timezone.utc)


def build_report(document, language, received_at=None, from_file=False):
    """The report document (a JSON-ready dict) for a diagnostics document.

    received_at: when the service received the document (default now).
    from_file: the document was saved by an offline run and uploaded later,
    so a collection time in the past is its age, not a wrong clock."""
    document = obj(document)
    ctx = Context(language if language in LANGUAGES else "cs", reference_time(received_at), CATALOGUE,
                  from_file=from_file is True)
    produced = [(rule, rule.check(document, ctx)) for rule in RULES]
    lost = errors.failures(document)
    gone = errors.areas_lost(document)

    sections, lights, kept, known = [], {}, [], set()
    for area in AREAS:
        own, answered = _area_findings(area, produced, document, lost.get(area, []), area in gone, ctx)
        kept += own
        if answered:
            known.add(area)
        light = worst(f.status for f in own)
        lights[area] = light
        ranked = sorted(own, key=lambda f: -SEVERITY[f.status])
        shown = [{"status": f.status, "text": f.text, **({"detail": f.detail} if f.detail else {})}
                 for f in ranked] or [{"status": GREEN, "text": ctx.t("finding.none")}]
        sections.append({
            "area": area,
            "status": light,
            "title": ctx.t("area." + area),
            "text": ctx.t(("text.partial" if answered else "text.unknown") if light == UNKNOWN else
                          f"text.{area}.{'green' if light == GREEN else 'bad'}"),
            "findings": shown,
        })

    recommendations = _recommendations(kept)
    counts = {s: sum(1 for v in lights.values() if v == s) for s in (GREEN, ORANGE, RED, UNKNOWN)}
    # The overall light stays one of the three: what could not be checked
    # keeps it from green.
    overall = worst(lights.values())
    headline = "headline." + overall
    if overall == UNKNOWN:
        overall, headline = ORANGE, "headline.unknown"
    summary = ctx.t("summary.counts.unknown" if counts[UNKNOWN] else "summary.counts",
                    n=len(AREAS), **counts) + " " + \
        ctx.t("summary.steps" if recommendations else "summary.nothing")

    report = {
        "schema_version": 1,
        "language": ctx.language,
        "overall": overall,
        "headline": ctx.t(headline),
        "summary": summary,
        "sections": sections,
        "recommendations": recommendations,
        "generated_by": {"mode": "rules"},
        "ai_disclosure": ctx.t("disclosure"),
    }
    advice = system.advice(document, ctx) if system.AREA in known else None
    if advice is not None:
        report["system_advice"] = {"path": advice.path, "text": advice.text}
    return report


def _area_findings(area, produced, document, lost, gone, ctx):
    """The findings an area shows, and whether the document answered for it.
    An area that the document gives no answer for (its section gave only
    defaults, or nothing to rate) shows one unknown finding that says why,
    and nothing the rules concluded from the missing data."""
    data = [f for rule, found in produced if rule is not errors for f in found if f.area == area]
    failed = [f for rule, found in produced if rule is errors for f in found if f.area == area]
    sections = {section for section, _ in lost}
    answered = not gone and all(rule.answered(document, sections) for rule in RULES
                                if getattr(rule, "AREA", None) == area and hasattr(rule, "answered"))
    if data and answered:
        return data + failed, True
    detail = failed[0].detail if failed else f"no {area} data in the document"
    fix = failed[0].recommendation if failed else None
    return [Finding(area, UNKNOWN, ctx.t("finding.unknown"), detail, fix)], False


def _recommendations(findings):
    """Each step once: by light, then risk, then area order."""
    chosen = {}  # key -> [light, first position, area, recommendation]
    for position, finding in enumerate(findings):
        rec = finding.recommendation
        if rec is None:
            continue
        entry = chosen.setdefault(rec.key, [finding.status, position, finding.area, rec])
        if SEVERITY[finding.status] > SEVERITY[entry[0]]:
            entry[0] = finding.status
    ordered = sorted(chosen.values(),
                     key=lambda e: (-SEVERITY[e[0]], -RISKS.index(e[3].risk), AREAS.index(e[2]), e[1]))
    return [{"area": area, "text": rec.text, "why": rec.why, "risk": rec.risk}
            for _, _, area, rec in ordered[:MAX_RECOMMENDATIONS]]
