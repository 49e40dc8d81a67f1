"""Windows Update mode, last installation and pending restart."""

from ..doc import flag, obj, parse_time, path, text
from .common import GREEN, ORANGE, RED, UNKNOWN, Finding, Recommendation, values

AREA = "updates"
STALE_DAYS = 60

TEXTS = {
    "upd.disabled": {
        "cs": "Automatické aktualizace Windows jsou vypnuté.",
        "sk": "Automatické aktualizácie Windows sú vypnuté.",
    },
    "upd.disabled.fix": {
        "cs": "Zapněte automatické aktualizace Windows.",
        "sk": "Zapnite automatické aktualizácie Windows.",
    },
    "upd.why": {
        "cs": "Aktualizace opravují bezpečnostní chyby, které útočníci zneužívají.",
        "sk": "Aktualizácie opravujú bezpečnostné chyby, ktoré útočníci zneužívajú.",
    },
    "upd.automatic": {
        "cs": "Automatické aktualizace Windows jsou zapnuté.",
        "sk": "Automatické aktualizácie Windows sú zapnuté.",
    },
    "upd.notify": {
        "cs": "Windows nabízejí aktualizace, instalaci potvrzujete vy.",
        "sk": "Windows ponúkajú aktualizácie, inštaláciu potvrdzujete vy.",
    },
    "upd.mode.unknown": {
        "cs": "Zda se Windows aktualizují automaticky, se nepodařilo zjistit.",
        "sk": "Či sa Windows aktualizujú automaticky, sa nepodarilo zistiť.",
    },
    "upd.stale": {
        "cs": "Aktualizace se neinstalovaly už {days} dní (naposledy {date}).",
        "sk": "Aktualizácie sa neinštalovali už {days} dní (naposledy {date}).",
    },
    "upd.stale.fix": {
        "cs": "Otevřete Windows Update, vyhledejte aktualizace a nainstalujte je.",
        "sk": "Otvorte Windows Update, vyhľadajte aktualizácie a nainštalujte ich.",
    },
    "upd.recent": {
        "cs": "Poslední instalace aktualizací: {date}.",
        "sk": "Posledná inštalácia aktualizácií: {date}.",
    },
    "upd.reboot": {
        "cs": "Počítač čeká na restart, aby dokončil aktualizace.",
        "sk": "Počítač čaká na reštart, aby dokončil aktualizácie.",
    },
    "upd.reboot.fix": {
        "cs": "Restartujte počítač, aby se dokončila instalace aktualizací.",
        "sk": "Reštartujte počítač, aby sa dokončila inštalácia aktualizácií.",
    },
    "upd.reboot.why": {
        "cs": "Dokud se počítač nerestartuje, některé opravy nezačnou platit.",
        "sk": "Kým sa počítač nereštartuje, niektoré opravy nezačnú platiť.",
    },
}


def answered(document, failed):
    """Whether the document says anything about updates at all."""
    update = obj(path(document, "security", "windows_update"))
    return text(update.get("auto_update")) in ("automatic", "notify", "disabled") or \
        parse_time(update.get("last_install")) is not None or flag(update.get("pending_reboot")) is not None


def check(document, ctx):
    update = obj(path(document, "security", "windows_update"))
    findings = []
    mode = text(update.get("auto_update"))
    if mode == "disabled":
        fix = Recommendation("upd.disabled", ctx.t("upd.disabled.fix"), ctx.t("upd.why"), "high")
        findings.append(Finding(AREA, RED, ctx.t("upd.disabled"), values(auto_update=mode), fix))
    elif mode == "automatic":
        findings.append(Finding(AREA, GREEN, ctx.t("upd.automatic"), values(auto_update=mode)))
    elif mode == "notify":
        findings.append(Finding(AREA, GREEN, ctx.t("upd.notify"), values(auto_update=mode)))
    else:
        findings.append(Finding(AREA, UNKNOWN, ctx.t("upd.mode.unknown"),
                                values(auto_update=mode or None) or "auto_update absent"))

    # Counted from when the service received the document: the PC's clock
    # may be wrong (the system area says so).
    raw = text(update.get("last_install"))
    installed = parse_time(raw)
    if installed is not None:
        days = max(0, (ctx.now - installed).days)
        date = f"{installed.day}.{installed.month}.{installed.year}"
        detail = values(last_install=raw, reference_time=ctx.now.strftime("%Y-%m-%dT%H:%M:%SZ"),
                        days=days) + f" (orange > {STALE_DAYS} days)"
        if days > STALE_DAYS:
            fix = Recommendation("upd.stale", ctx.t("upd.stale.fix"), ctx.t("upd.why"), "medium")
            findings.append(Finding(AREA, ORANGE, ctx.t("upd.stale", days=days, date=date), detail, fix))
        else:
            findings.append(Finding(AREA, GREEN, ctx.t("upd.recent", date=date), detail))

    if flag(update.get("pending_reboot")) is True:
        fix = Recommendation("restart", ctx.t("upd.reboot.fix"), ctx.t("upd.reboot.why"), "low")
        findings.append(Finding(AREA, ORANGE, ctx.t("upd.reboot"), values(pending_reboot=True), fix))
    return findings
