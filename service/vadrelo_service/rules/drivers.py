"""Devices that Device Manager reports with a problem."""

from ..doc import integer, label, objs, text
from .common import GREEN, ORANGE, UNKNOWN, Finding, Recommendation, capped, values

AREA = "drivers"
SHOWN = 10

# Device Manager problem codes a home user meets, in plain words.
CODES = {
    1: ("není správně nastaveno", "nie je správne nastavené"),
    3: ("ovladač je poškozený nebo chybí paměť", "ovládač je poškodený alebo chýba pamäť"),
    10: ("nelze spustit", "nedá sa spustiť"),
    12: ("nemá dost volných prostředků", "nemá dosť voľných prostriedkov"),
    14: ("čeká na restart počítače", "čaká na reštart počítača"),
    18: ("ovladače je třeba přeinstalovat", "ovládače treba preinštalovať"),
    19: ("nastavení v registru je poškozené", "nastavenie v registri je poškodené"),
    24: ("zařízení chybí nebo nefunguje", "zariadenie chýba alebo nefunguje"),
    28: ("nemá nainstalovaný ovladač", "nemá nainštalovaný ovládač"),
    31: ("Windows nemohou načíst ovladač", "Windows nemôžu načítať ovládač"),
    39: ("ovladač je poškozený nebo chybí", "ovládač je poškodený alebo chýba"),
    43: ("zařízení ohlásilo chybu a Windows ho zastavily",
         "zariadenie ohlásilo chybu a Windows ho zastavili"),
    45: ("zařízení není připojené", "zariadenie nie je pripojené"),
    52: ("ovladač nemá platný digitální podpis", "ovládač nemá platný digitálny podpis"),
}

TEXTS = {
    "drivers.problem": {
        "cs": "Zařízení „{name}“ nefunguje správně: {meaning}.",
        "sk": "Zariadenie „{name}“ nefunguje správne: {meaning}.",
    },
    "drivers.code": {
        "cs": "Správce zařízení hlásí kód problému {code}",
        "sk": "Správca zariadení hlási kód problému {code}",
    },
    "drivers.more": {
        "cs": "Potíže hlásí ještě další zařízení: {n}.",
        "sk": "Problémy hlásia ešte ďalšie zariadenia: {n}.",
    },
    "drivers.unnamed": {"cs": "bez názvu", "sk": "bez názvu"},
    "drivers.fix.one": {
        "cs": "Přeinstalujte nebo aktualizujte ovladač zařízení „{name}“ (Správce zařízení nebo web výrobce).",
        "sk": "Preinštalujte alebo aktualizujte ovládač zariadenia „{name}“ (Správca zariadení alebo web výrobcu).",
    },
    "drivers.fix.many": {
        "cs": "Ve Správci zařízení zkontrolujte zařízení se žlutým vykřičníkem ({n}) a přeinstalujte jejich ovladače.",
        "sk": "V Správcovi zariadení skontrolujte zariadenia so žltým výkričníkom ({n}) a preinštalujte ich ovládače.",
    },
    "drivers.fix.why": {
        "cs": "Zařízení bez funkčního ovladače nefunguje, nebo jen částečně.",
        "sk": "Zariadenie bez funkčného ovládača nefunguje alebo funguje len čiastočne.",
    },
    "drivers.disabled": {
        "cs": "Vypnutá zařízení: {n} (to bývá záměr).",
        "sk": "Vypnuté zariadenia: {n} (to býva zámer).",
    },
    "drivers.unknown": {
        "cs": "U {n} z {total} zařízení se nepodařilo zjistit, zda pracují správně.",
        "sk": "Pri {n} z {total} zariadení sa nepodarilo zistiť, či pracujú správne.",
    },
    "drivers.ok": {
        "cs": "Zařízení bez hlášených potíží: {n}.",
        "sk": "Zariadenia bez hlásených problémov: {n}.",
    },
}


def _meaning(ctx, code):
    pair = CODES.get(code)
    if pair is None:
        return ctx.t("drivers.code", code=code)
    return pair[0] if ctx.language == "cs" else pair[1]


def check(document, ctx):
    devices = objs(document.get("devices"))
    problems, disabled, ok, unknown = [], 0, 0, 0
    for device in devices:
        status = text(device.get("status"))
        code = integer(device.get("problem_code")) or 0
        if status == "disabled" or (code == 22 and status != "problem"):
            disabled += 1
        elif status == "problem" or code > 0:
            problems.append((device, code))
        elif status == "ok":
            ok += 1
        else:  # the agent could not read its state: neither fine nor a fault
            unknown += 1

    findings = []
    if problems:
        if len(problems) == 1:
            name = label(problems[0][0].get("name")) or ctx.t("drivers.unnamed")
            fix_text = ctx.t("drivers.fix.one", name=name)
        else:
            fix_text = ctx.t("drivers.fix.many", n=len(problems))
        fix = Recommendation("drivers.fix", fix_text, ctx.t("drivers.fix.why"), "low")
        for device, code in problems:
            name = label(device.get("name")) or ctx.t("drivers.unnamed")
            findings.append(Finding(
                AREA, ORANGE,
                ctx.t("drivers.problem", name=name, meaning=_meaning(ctx, code)),
                values(status=text(device.get("status")) or None, problem_code=code,
                       device_class=label(device.get("class")) or None,
                       instance_id=label(device.get("instance_id"), 200) or None),
                fix))
        findings = capped(findings, SHOWN, lambda n, status: Finding(
            AREA, status, ctx.t("drivers.more", n=n), values(problem_devices=len(problems)), fix))
    if disabled:
        findings.append(Finding(AREA, GREEN, ctx.t("drivers.disabled", n=disabled),
                                values(disabled_devices=disabled)))
    counts = values(devices=len(devices), ok_devices=ok, problem_devices=len(problems),
                    disabled_devices=disabled, unknown_devices=unknown)
    if unknown:
        findings.append(Finding(AREA, UNKNOWN, ctx.t("drivers.unknown", n=unknown, total=len(devices)),
                                counts + " (status unknown: not read)"))
    if ok > 0:
        findings.append(Finding(AREA, GREEN, ctx.t("drivers.ok", n=ok), counts))
    return findings
