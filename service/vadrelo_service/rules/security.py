"""Antivirus, firewall, UAC, remote desktop, proxy and hosts file."""

from ..doc import flag, integer, label, obj, objs, text
from .common import GREEN, ORANGE, RED, UNKNOWN, Finding, Recommendation, values

AREA = "security"
SIGNATURES_MAX_AGE_DAYS = 7
PROFILES = (  # key, accusative in cs, in sk, status when off
    ("domain_enabled", "doménovou síť", "doménovú sieť", ORANGE),
    ("private_enabled", "soukromou síť", "súkromnú sieť", ORANGE),
    ("public_enabled", "veřejnou síť", "verejnú sieť", RED),
)

TEXTS = {
    "sec.av.ok": {
        "cs": "Antivirus „{name}“ je zapnutý a aktuální.",
        "sk": "Antivírus „{name}“ je zapnutý a aktuálny.",
    },
    "sec.av.ok.center": {
        "cs": "Centrum zabezpečení hlásí, že antivirová ochrana je v pořádku.",
        "sk": "Centrum zabezpečenia hlási, že antivírusová ochrana je v poriadku.",
    },
    "sec.av.old": {
        "cs": "Antivirus „{name}“ je zapnutý, ale nemá aktuální databázi.",
        "sk": "Antivírus „{name}“ je zapnutý, ale nemá aktuálnu databázu.",
    },
    "sec.av.old.fix": {
        "cs": "Aktualizujte antivirus „{name}“ a zkontrolujte, že se aktualizuje sám.",
        "sk": "Aktualizujte antivírus „{name}“ a skontrolujte, či sa aktualizuje sám.",
    },
    "sec.av.old.why": {
        "cs": "Antivirus se starou databází nepozná nové hrozby.",
        "sk": "Antivírus so starou databázou nespozná nové hrozby.",
    },
    "sec.av.none": {
        "cs": "Nenašli jsme žádný zapnutý antivirus.",
        "sk": "Nenašli sme žiadny zapnutý antivírus.",
    },
    "sec.av.none.fix": {
        "cs": "Zapněte Microsoft Defender nebo nainstalujte jiný antivirus a nechte ho aktualizovat.",
        "sk": "Zapnite Microsoft Defender alebo nainštalujte iný antivírus a nechajte ho aktualizovať.",
    },
    "sec.av.none.why": {
        "cs": "Bez antiviru počítač nerozpozná škodlivé programy.",
        "sk": "Bez antivírusu počítač nerozpozná škodlivé programy.",
    },
    "sec.av.unknown": {
        "cs": "Zda je zapnutý antivirus, se nepodařilo zjistit.",
        "sk": "Či je zapnutý antivírus, sa nepodarilo zistiť.",
    },
    "sec.av.age.unknown": {
        "cs": "Antivirus „{name}“ je zapnutý; zda má aktuální databázi, se nepodařilo zjistit.",
        "sk": "Antivírus „{name}“ je zapnutý; či má aktuálnu databázu, sa nepodarilo zistiť.",
    },
    "sec.fw.unknown": {
        "cs": "Stav brány firewall se nepodařilo zjistit.",
        "sk": "Stav brány firewall sa nepodarilo zistiť.",
    },
    "sec.fw.off": {
        "cs": "Brána firewall je vypnutá pro {profile}.",
        "sk": "Brána firewall je vypnutá pre {profile}.",
    },
    "sec.fw.on": {"cs": "Brána firewall je zapnutá.", "sk": "Brána firewall je zapnutá."},
    "sec.fw.fix": {
        "cs": "Zapněte bránu Windows Firewall pro všechny typy sítí.",
        "sk": "Zapnite bránu Windows Firewall pre všetky typy sietí.",
    },
    "sec.fw.why": {
        "cs": "Firewall brání tomu, aby se k počítači připojoval kdokoli ze sítě.",
        "sk": "Firewall bráni tomu, aby sa k počítaču pripájal ktokoľvek zo siete.",
    },
    "sec.uac.off": {
        "cs": "Řízení uživatelských účtů (UAC) je vypnuté.",
        "sk": "Kontrola používateľských kont (UAC) je vypnutá.",
    },
    "sec.uac.fix": {
        "cs": "Zapněte Řízení uživatelských účtů v Ovládacích panelech (Uživatelské účty).",
        "sk": "Zapnite Kontrolu používateľských kont v Ovládacom paneli (Používateľské kontá).",
    },
    "sec.uac.why": {
        "cs": "Bez UAC mohou programy měnit systém bez vašeho svolení.",
        "sk": "Bez UAC môžu programy meniť systém bez vášho súhlasu.",
    },
    "sec.rdp.on": {"cs": "Vzdálená plocha je zapnutá.", "sk": "Vzdialená plocha je zapnutá."},
    "sec.rdp.fix": {
        "cs": "Pokud vzdálenou plochu nepoužíváte, vypněte ji (Nastavení > Systém > Vzdálená plocha).",
        "sk": "Ak vzdialenú plochu nepoužívate, vypnite ju (Nastavenia > Systém > Vzdialená plocha).",
    },
    "sec.rdp.why": {
        "cs": "Zapnutá vzdálená plocha je častým cílem útoků na hesla.",
        "sk": "Zapnutá vzdialená plocha je častým cieľom útokov na heslá.",
    },
    "sec.proxy.on": {
        "cs": "Pro připojení k internetu je nastavený proxy server.",
        "sk": "Na pripojenie k internetu je nastavený proxy server.",
    },
    "sec.proxy.fix": {
        "cs": "Pokud proxy server neznáte, vypněte ho v nastavení sítě a prohledejte počítač antivirem.",
        "sk": "Ak proxy server nepoznáte, vypnite ho v nastaveniach siete a prehľadajte počítač antivírusom.",
    },
    "sec.proxy.why": {
        "cs": "Neznámý proxy server může sledovat, co děláte na internetu.",
        "sk": "Neznámy proxy server môže sledovať, čo robíte na internete.",
    },
    "sec.hosts": {
        "cs": "Soubor hosts obsahuje vlastní záznamy: {n}.",
        "sk": "Súbor hosts obsahuje vlastné záznamy: {n}.",
    },
    "sec.hosts.fix": {
        "cs": "Nechte zkontrolovat soubor hosts a záznamy, které neznáte, odstraňte.",
        "sk": "Nechajte skontrolovať súbor hosts a záznamy, ktoré nepoznáte, odstráňte.",
    },
    "sec.hosts.why": {
        "cs": "Škodlivé programy přes soubor hosts přesměrovávají známé stránky na podvodné.",
        "sk": "Škodlivé programy cez súbor hosts presmerúvajú známe stránky na podvodné.",
    },
}


FACTS = ("uac_enabled", "remote_desktop_enabled", "proxy_enabled", "hosts_file_custom_entries")


def _known(security):
    """Whether the record holds anything the collection found out."""
    return bool(objs(security.get("antivirus")) or obj(security.get("security_center"))
                or any(v is not None for v in obj(security.get("firewall")).values())
                or any(v is not None for v in obj(security.get("defender")).values())
                or any(security.get(key) is not None for key in FACTS))


def answered(document, failed):
    """A section that failed as a whole leaves only the record's defaults."""
    security = document.get("security")
    return isinstance(security, dict) and (AREA not in failed or _known(security))


def check(document, ctx):
    security = obj(document.get("security"))
    av_failed = any(text(e.get("section")) == "security.antivirus" for e in objs(document.get("errors")))
    return (_antivirus(security, av_failed, ctx) + _firewall(security, ctx) + _switches(security, ctx))


def _current(product, defender):
    """Whether an enabled product's signatures are current: its own flag, else
    (for Defender, whose stand-in entry has no flag) the signature age, else
    None: not known."""
    up_to_date = flag(product.get("up_to_date"))
    if up_to_date is not None:
        return up_to_date
    age = integer(defender.get("signature_age_days"))
    if "defender" in label(product.get("name")).lower() and age is not None and age >= 0:
        return age <= SIGNATURES_MAX_AGE_DAYS
    return None


def _antivirus(security, av_failed, ctx):
    products = [p for p in objs(security.get("antivirus")) if label(p.get("name"))]
    defender = obj(security.get("defender"))
    center = text(obj(security.get("security_center")).get("antivirus"))
    age = integer(defender.get("signature_age_days"))
    if age is not None and age < 0:
        age = None
    detail = "; ".join(filter(None, [
        values(antivirus_products=len(products)),
        ", ".join(f"antivirus[{label(p.get('name'))}]: " + values(
            enabled=flag(p.get("enabled")), up_to_date=flag(p.get("up_to_date"))) for p in products),
        values(defender_present=flag(defender.get("present")),
               defender_realtime_enabled=flag(defender.get("realtime_enabled")),
               defender_signature_age_days=age),
        values(security_center_antivirus=center or None),
    ])) + f" (signatures older than {SIGNATURES_MAX_AGE_DAYS} days are out of date)"

    enabled = [p for p in products if flag(p.get("enabled")) is True]
    judged = [(p, _current(p, defender)) for p in enabled]
    current = [p for p, ok in judged if ok is True]
    if current:
        return [Finding(AREA, GREEN, ctx.t("sec.av.ok", name=label(current[0].get("name"))), detail)]
    defender_on = flag(defender.get("present")) is True and flag(defender.get("realtime_enabled")) is True
    if defender_on and age is not None and age <= SIGNATURES_MAX_AGE_DAYS:
        return [Finding(AREA, GREEN, ctx.t("sec.av.ok", name="Microsoft Defender"), detail)]
    if center == "good":
        return [Finding(AREA, GREEN, ctx.t("sec.av.ok.center"), detail)]
    outdated = [p for p, ok in judged if ok is False]
    if outdated or (defender_on and age is not None):
        name = label(outdated[0].get("name")) if outdated else "Microsoft Defender"
        fix = Recommendation("sec.av", ctx.t("sec.av.old.fix", name=name), ctx.t("sec.av.old.why"),
                             "medium")
        return [Finding(AREA, ORANGE, ctx.t("sec.av.old", name=name), detail, fix)]
    if enabled or defender_on:  # on, but nothing tells how old its signatures are
        name = label(enabled[0].get("name")) if enabled else "Microsoft Defender"
        return [Finding(AREA, UNKNOWN, ctx.t("sec.av.age.unknown", name=name),
                        detail + "; signature age not known")]
    if av_failed:  # the list could not be read: no antivirus seen is no answer
        return [Finding(AREA, UNKNOWN, ctx.t("sec.av.unknown"), detail + "; security.antivirus failed")]
    # A product or Defender whose switch is not known may well be on.
    if any(flag(p.get("enabled")) is None for p in products) or \
            (flag(defender.get("present")) is True and flag(defender.get("realtime_enabled")) is None):
        return [Finding(AREA, UNKNOWN, ctx.t("sec.av.unknown"), detail + "; enabled not known")]
    fix = Recommendation("sec.av", ctx.t("sec.av.none.fix"), ctx.t("sec.av.none.why"), "high")
    return [Finding(AREA, RED, ctx.t("sec.av.none"), detail, fix)]


def _firewall(security, ctx):
    firewall = obj(security.get("firewall"))
    states = {key: flag(firewall.get(key)) for key, *_ in PROFILES}
    detail = values(**{"firewall_" + k: v for k, v in states.items()})
    off = [(cs, sk, status) for key, cs, sk, status in PROFILES if states[key] is False]
    if not off:
        if any(v is True for v in states.values()):
            return [Finding(AREA, GREEN, ctx.t("sec.fw.on"), detail)]
        return [Finding(AREA, UNKNOWN, ctx.t("sec.fw.unknown"), "no firewall profile state in the document")]
    risk = "high" if any(status == RED for *_, status in off) else "medium"
    fix = Recommendation("sec.fw", ctx.t("sec.fw.fix"), ctx.t("sec.fw.why"), risk)
    return [Finding(AREA, status, ctx.t("sec.fw.off", profile=cs if ctx.language == "cs" else sk),
                    detail, fix) for cs, sk, status in off]


def _switches(security, ctx):
    findings = []

    def add(key, status, risk, detail, **fmt):
        fix = Recommendation(key, ctx.t(key + ".fix"), ctx.t(key + ".why"), risk)
        findings.append(Finding(AREA, status, ctx.t(key + ("" if fmt else ".on"), **fmt), detail, fix))

    if flag(security.get("uac_enabled")) is False:
        fix = Recommendation("sec.uac", ctx.t("sec.uac.fix"), ctx.t("sec.uac.why"), "medium")
        findings.append(Finding(AREA, ORANGE, ctx.t("sec.uac.off"), values(uac_enabled=False), fix))
    if flag(security.get("remote_desktop_enabled")) is True:
        add("sec.rdp", ORANGE, "medium", values(remote_desktop_enabled=True))
    if flag(security.get("proxy_enabled")) is True:
        add("sec.proxy", ORANGE, "medium", values(proxy_enabled=True))
    hosts = integer(security.get("hosts_file_custom_entries"))
    if hosts is not None and hosts > 0:
        add("sec.hosts", ORANGE, "medium", values(hosts_file_custom_entries=hosts) + " (orange > 0)",
            n=hosts)
    return findings
