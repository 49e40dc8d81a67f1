"""Programs started at logon and autostart entries whose file is gone."""

from ..doc import flag, label, objs, text
from .common import GREEN, ORANGE, Finding, Recommendation, capped, values

AREA = "startup"
SHOWN = 10
# Services and tasks are mostly Windows' own; what the user feels at logon
# are these sources.
LOGON_SOURCES = ("registry_run", "registry_runonce", "startup_folder")
# Many programs at logon slow the start; that is worth a look, never a repair.
MANY_ORANGE = 10

TEXTS = {
    "startup.count.ok": {
        "cs": "Počet programů spouštěných při přihlášení: {n}.",
        "sk": "Počet programov spúšťaných pri prihlásení: {n}.",
    },
    "startup.count.many": {
        "cs": "Při přihlášení se spouští příliš mnoho programů: {n}.",
        "sk": "Pri prihlásení sa spúšťa príliš veľa programov: {n}.",
    },
    "startup.count.fix": {
        "cs": "Ve Správci úloh na kartě Po spuštění vypněte programy, které nepotřebujete hned po startu.",
        "sk": "V Správcovi úloh na karte Spustenie vypnite programy, ktoré nepotrebujete hneď po štarte.",
    },
    "startup.count.why": {
        "cs": "Každý program spuštěný při startu prodlužuje start a zabírá paměť.",
        "sk": "Každý program spustený pri štarte predlžuje štart a zaberá pamäť.",
    },
    "startup.missing": {
        "cs": "Položka po spuštění „{name}“ odkazuje na soubor, který neexistuje.",
        "sk": "Položka pri spustení „{name}“ odkazuje na súbor, ktorý neexistuje.",
    },
    "startup.missing.more": {
        "cs": "Další položky po spuštění s chybějícím souborem: {n}.",
        "sk": "Ďalšie položky pri spustení s chýbajúcim súborom: {n}.",
    },
    "startup.missing.fix": {
        "cs": "Odstraňte položky po spuštění, jejichž soubor už neexistuje ({n}).",
        "sk": "Odstráňte položky pri spustení, ktorých súbor už neexistuje ({n}).",
    },
    "startup.missing.why": {
        "cs": "Zbytky po odinstalovaných programech zdržují start a mohou hlásit chyby.",
        "sk": "Zvyšky po odinštalovaných programoch zdržujú štart a môžu hlásiť chyby.",
    },
}


def answered(document, failed):
    """No entries is a real answer only from a collection that did not fail."""
    entries = document.get("autostart")
    return isinstance(entries, list) and bool(objs(entries) or not failed)


def check(document, ctx):
    entries = [e for e in objs(document.get("autostart")) if flag(e.get("enabled")) is not False]
    return _count(entries, ctx) + _missing(entries, ctx)


def _count(entries, ctx):
    n = sum(1 for e in entries if text(e.get("source")) in LOGON_SOURCES)
    status = ORANGE if n > MANY_ORANGE else GREEN
    detail = values(enabled_logon_entries=n, sources="+".join(LOGON_SOURCES)) + \
        f" (orange > {MANY_ORANGE})"
    if status == GREEN:
        return [Finding(AREA, GREEN, ctx.t("startup.count.ok", n=n), detail)]
    fix = Recommendation("startup.count", ctx.t("startup.count.fix"), ctx.t("startup.count.why"),
                         "low")
    return [Finding(AREA, ORANGE, ctx.t("startup.count.many", n=n), detail, fix)]


def _missing(entries, ctx):
    missing = [e for e in entries if flag(e.get("file_exists")) is False]
    if not missing:
        return []
    fix = Recommendation("startup.missing", ctx.t("startup.missing.fix", n=len(missing)),
                         ctx.t("startup.missing.why"), "low")
    findings = [Finding(
        AREA, ORANGE, ctx.t("startup.missing", name=label(e.get("name"))),
        values(source=text(e.get("source")) or None, location=label(e.get("location"), 200) or None,
               command=label(e.get("command"), 300) or None, file_exists=False),
        fix) for e in missing]
    return capped(findings, SHOWN, lambda n, status: Finding(
        AREA, status, ctx.t("startup.missing.more", n=n), values(missing_files=len(missing)), fix))
