"""Installed programs and browser extensions."""

from ..doc import flag, label, objs, path, text
from . import errors
from .common import GREEN, ORANGE, UNKNOWN, Finding, Recommendation, values

AREA = "applications"
MANY_APPS = 250
MANY_EXTENSIONS = 15

# Programs whose makers stopped fixing them; a technician removes them.
RETIRED = ("adobe flash player", "microsoft silverlight", "quicktime")

TEXTS = {
    "apps.count": {
        "cs": "Nainstalovaných programů: {n}.",
        "sk": "Nainštalovaných programov: {n}.",
    },
    "apps.many": {
        "cs": "Nainstalováno je hodně programů: {n}.",
        "sk": "Nainštalovaných je veľa programov: {n}.",
    },
    "apps.many.fix": {
        "cs": "Odinstalujte programy, které už nepoužíváte (Nastavení > Aplikace).",
        "sk": "Odinštalujte programy, ktoré už nepoužívate (Nastavenia > Aplikácie).",
    },
    "apps.many.why": {
        "cs": "Každý program zabírá místo a může se spouštět na pozadí.",
        "sk": "Každý program zaberá miesto a môže sa spúšťať na pozadí.",
    },
    "apps.retired": {
        "cs": "Program „{name}“ už výrobce neopravuje.",
        "sk": "Program „{name}“ už výrobca neopravuje.",
    },
    "apps.retired.fix": {
        "cs": "Odinstalujte program „{name}“.",
        "sk": "Odinštalujte program „{name}“.",
    },
    "apps.retired.why": {
        "cs": "Neopravované programy mají známé bezpečnostní chyby.",
        "sk": "Neopravované programy majú známe bezpečnostné chyby.",
    },
    "apps.extensions": {
        "cs": "Zapnuté doplňky prohlížečů: {n}.",
        "sk": "Zapnuté doplnky prehliadačov: {n}.",
    },
    "apps.extensions.unknown": {
        "cs": "Doplňky prohlížečů se nepodařilo zjistit.",
        "sk": "Doplnky prehliadačov sa nepodarilo zistiť.",
    },
    "apps.extensions.many": {
        "cs": "V prohlížečích je zapnuto hodně doplňků: {n}.",
        "sk": "V prehliadačoch je zapnutých veľa doplnkov: {n}.",
    },
    "apps.extensions.fix": {
        "cs": "Projděte doplňky prohlížečů a odstraňte ty, které neznáte nebo nepoužíváte.",
        "sk": "Prejdite doplnky prehliadačov a odstráňte tie, ktoré nepoznáte alebo nepoužívate.",
    },
    "apps.extensions.why": {
        "cs": "Doplňky vidí stránky, které navštěvujete, a mohou zpomalovat prohlížeč.",
        "sk": "Doplnky vidia stránky, ktoré navštevujete, a môžu spomaľovať prehliadač.",
    },
}


def answered(document, failed):
    """No programs is a real answer only from a collection that did not fail;
    a failed look at browser extensions leaves the programs known."""
    apps = document.get("applications")
    own = [s for s in failed if s == AREA or s.startswith(AREA + ".")]
    return isinstance(apps, list) and bool(objs(apps) or not own)


def check(document, ctx):
    return _count(document, ctx) + _retired(document, ctx) + _extensions(document, ctx)


def _count(document, ctx):
    n = len(objs(document.get("applications")))
    detail = values(applications=n) + f" (orange > {MANY_APPS})"
    if n <= MANY_APPS:
        return [Finding(AREA, GREEN, ctx.t("apps.count", n=n), detail)]
    fix = Recommendation("apps.many", ctx.t("apps.many.fix"), ctx.t("apps.many.why"), "low")
    return [Finding(AREA, ORANGE, ctx.t("apps.many", n=n), detail, fix)]


def _retired(document, ctx):
    findings = []
    for app in objs(document.get("applications")):
        name = label(app.get("name"))
        if not any(word in name.lower() for word in RETIRED):
            continue
        fix = Recommendation("apps.retired." + name.lower(), ctx.t("apps.retired.fix", name=name),
                             ctx.t("apps.retired.why"), "medium")
        findings.append(Finding(
            AREA, ORANGE, ctx.t("apps.retired", name=name),
            values(name=name, version=label(app.get("version")) or None,
                   publisher=label(app.get("publisher")) or None),
            fix))
    return findings


def _extensions(document, ctx):
    if "security" in errors.whole_failures(document):  # the list is only the default
        return [Finding(AREA, UNKNOWN, ctx.t("apps.extensions.unknown"), "security section gave nothing")]
    extensions = objs(path(document, "security", "browser_extensions"))
    enabled = [e for e in extensions if flag(e.get("enabled")) is not False]
    if not enabled:
        return []
    browsers = sorted({text(e.get("browser")) for e in enabled if text(e.get("browser"))})
    detail = values(enabled_extensions=len(enabled), browsers="+".join(browsers) or None) + \
        f" (orange > {MANY_EXTENSIONS})"
    if len(enabled) <= MANY_EXTENSIONS:
        return [Finding(AREA, GREEN, ctx.t("apps.extensions", n=len(enabled)), detail)]
    fix = Recommendation("apps.extensions", ctx.t("apps.extensions.fix"),
                         ctx.t("apps.extensions.why"), "medium")
    return [Finding(AREA, ORANGE, ctx.t("apps.extensions.many", n=len(enabled)), detail, fix)]
