"""Windows release support, uptime and memory; advice for retired releases."""

import re
from datetime import date, timedelta

from ..doc import flag, integer, label, obj, parse_time, path, text
from .common import GREEN, ORANGE, RED, UNKNOWN, Finding, Recommendation, SystemAdvice, values

AREA = "system"
LONG_UPTIME_DAYS = 14
# How far the PC's clock may be from the service's before it is called wrong.
CLOCK_TOLERANCE = timedelta(days=1)

# Last day of security updates for consumer editions; each from the Microsoft
# Lifecycle page of the product named in the comment.
FAMILY_END = {
    "xp": date(2014, 4, 8),      # Windows XP
    "vista": date(2017, 4, 11),  # Windows Vista
    "7": date(2020, 1, 14),      # Windows 7
    "8": date(2016, 1, 12),      # Windows 8
    "8.1": date(2023, 1, 10),    # Windows 8.1
    "10": date(2025, 10, 14),    # Windows 10 Home and Pro (and Enterprise and Education 22H2)
}
# Long-term servicing editions, by build: (Enterprise, IoT Enterprise). Each
# from the Microsoft Lifecycle pages of the two products named in the comment.
LTSC_END = {
    10240: (date(2025, 10, 14), date(2025, 10, 14)),  # Windows 10 Enterprise 2015 LTSB; Windows 10 IoT Enterprise 2015 LTSB
    14393: (date(2026, 10, 13), date(2026, 10, 13)),  # Windows 10 Enterprise 2016 LTSB; Windows 10 IoT Enterprise 2016 LTSB
    17763: (date(2029, 1, 9), date(2029, 1, 9)),      # Windows 10 Enterprise LTSC 2019; Windows 10 IoT Enterprise LTSC 2019
    19044: (date(2027, 1, 12), date(2032, 1, 13)),    # Windows 10 Enterprise LTSC 2021; Windows 10 IoT Enterprise LTSC 2021
    26100: (date(2029, 10, 9), date(2034, 10, 10)),   # Windows 11 Enterprise LTSC 2024; Windows 11 IoT Enterprise LTSC 2024
}
# Windows Server: by major.minor before 10.0, by build from 10.0 on. Each the
# extended end date from the Microsoft Lifecycle page named in the comment.
SERVER_END_BY_VERSION = {
    (5, 2): date(2015, 7, 14),    # Windows Server 2003 (and Windows Server 2003 R2)
    (6, 0): date(2020, 1, 14),    # Windows Server 2008
    (6, 1): date(2020, 1, 14),    # Windows Server 2008 R2
    (6, 2): date(2023, 10, 10),   # Windows Server 2012
    (6, 3): date(2023, 10, 10),   # Windows Server 2012 R2
}
SERVER_END_BY_BUILD = {
    14393: date(2027, 1, 12),     # Windows Server 2016
    17763: date(2029, 1, 9),      # Windows Server 2019
    20348: date(2031, 10, 14),    # Windows Server 2022
    26100: date(2034, 10, 10),    # Windows Server 2025
}
# The release year in a server's product name, for a document without numbers.
SERVER_BY_NAME = {
    ("2003", False): (5, 2), ("2003", True): (5, 2), ("2008", False): (6, 0), ("2008", True): (6, 1),
    ("2012", False): (6, 2), ("2012", True): (6, 3),
    ("2016", False): 14393, ("2019", False): 17763, ("2022", False): 20348, ("2025", False): 26100,
}
# Windows 11 feature releases: (Home and Pro, Enterprise and Education).
ELEVEN_END = {
    "21H2": (date(2023, 10, 10), date(2024, 10, 8)),
    "22H2": (date(2024, 10, 8), date(2025, 10, 14)),
    "23H2": (date(2025, 11, 11), date(2026, 11, 10)),
    "24H2": (date(2026, 10, 13), date(2027, 10, 12)),
    "25H2": (date(2027, 10, 12), date(2028, 10, 10)),
}
# Memory in MiB that Windows reports: (red below, orange below). Slightly
# under the installed size so a 4 GB machine reporting 3.9 GB is not flagged.
MEMORY = {"xp": (448, 960)}
MEMORY_DEFAULT = (1792, 3584)
ELEVEN_MIN_MB = 3584

TEXTS = {
    "sys.retired": {
        "cs": "{product} už nedostává bezpečnostní aktualizace (podpora skončila {date}).",
        "sk": "{product} už nedostáva bezpečnostné aktualizácie (podpora skončila {date}).",
    },
    "sys.retired.fix": {
        "cs": "Přejděte na podporovanou verzi Windows (viz doporučení k systému níže).",
        "sk": "Prejdite na podporovanú verziu Windows (pozri odporúčanie k systému nižšie).",
    },
    "sys.retired.why": {
        "cs": "Systém bez oprav zůstává otevřený známým útokům.",
        "sk": "Systém bez opráv zostáva otvorený známym útokom.",
    },
    "sys.retired.server.fix": {
        "cs": "Převeďte server na podporovanou verzi Windows Server.",
        "sk": "Preveďte server na podporovanú verziu Windows Server.",
    },
    "sys.support.unknown": {
        "cs": "Zda {product} ještě dostává bezpečnostní opravy, se nepodařilo zjistit.",
        "sk": "Či {product} ešte dostáva bezpečnostné opravy, sa nepodarilo zistiť.",
    },
    "sys.release.unknown": {
        "cs": "Verzi Windows se nepodařilo zjistit.",
        "sk": "Verziu Windows sa nepodarilo zistiť.",
    },
    "sys.clock": {
        "cs": "Hodiny počítače jdou špatně: při kontrole ukazovaly {shown}, skutečné datum bylo {real}.",
        "sk": "Hodiny počítača idú zle: pri kontrole ukazovali {shown}, skutočný dátum bol {real}.",
    },
    "sys.clock.fix": {
        "cs": "Nastavte správné datum a čas a zapněte jejich automatické nastavení (Nastavení > Čas a jazyk). "
              "Když se hodiny po vypnutí počítače znovu rozejdou, nechte vyměnit baterii na základní desce (CMOS).",
        "sk": "Nastavte správny dátum a čas a zapnite ich automatické nastavenie (Nastavenia > Čas a jazyk). "
              "Keď sa hodiny po vypnutí počítača znova rozídu, nechajte vymeniť batériu na základnej doske (CMOS).",
    },
    "sys.clock.why": {
        "cs": "Se špatným časem nefungují zabezpečené stránky ani aktualizace a údaje o stáří ve zprávě nesedí.",
        "sk": "So zlým časom nefungujú zabezpečené stránky ani aktualizácie a údaje o veku v správe nesedia.",
    },
    "sys.supported": {
        "cs": "{product} je podporovaný systém (opravy do {date}).",
        "sk": "{product} je podporovaný systém (opravy do {date}).",
    },
    "sys.supported.plain": {
        "cs": "{product} je podporovaný systém.",
        "sk": "{product} je podporovaný systém.",
    },
    "sys.feature": {
        "cs": "Verze {release} systému Windows 11 už nedostává aktualizace (podpora skončila {date}).",
        "sk": "Verzia {release} systému Windows 11 už nedostáva aktualizácie (podpora skončila {date}).",
    },
    "sys.feature.fix": {
        "cs": "Nainstalujte novější verzi Windows 11 přes Windows Update.",
        "sk": "Nainštalujte novšiu verziu Windows 11 cez Windows Update.",
    },
    "sys.feature.why": {
        "cs": "Jen podporovaná verze dostává bezpečnostní opravy.",
        "sk": "Len podporovaná verzia dostáva bezpečnostné opravy.",
    },
    "sys.advice.old": {
        "cs": "{product} už delší dobu nedostává opravy a nové programy i prohlížeče na něm přestávají fungovat. "
              "Počítač s tímto systémem nepoužívejte pro internetové bankovnictví ani nakupování. "
              "{hardware}",
        "sk": "{product} už dlhší čas nedostáva opravy a nové programy aj prehliadače na ňom prestávajú fungovať. "
              "Počítač s týmto systémom nepoužívajte na internetové bankovníctvo ani nakupovanie. "
              "{hardware}",
    },
    "sys.advice.10": {
        "cs": "Windows 10 už nedostávají běžné bezpečnostní opravy. {hardware}",
        "sk": "Windows 10 už nedostávajú bežné bezpečnostné opravy. {hardware}",
    },
    "sys.hw.ready": {
        "cs": "Počítač podle zjištěných údajů splňuje požadavky Windows 11 (64bitový procesor, "
              "TPM 2.0, UEFI, aspoň 4 GB paměti), přechod na Windows 11 je proto nejlepší cesta.",
        "sk": "Počítač podľa zistených údajov spĺňa požiadavky Windows 11 (64-bitový procesor, "
              "TPM 2.0, UEFI, aspoň 4 GB pamäte), prechod na Windows 11 je preto najlepšia cesta.",
    },
    "sys.hw.short": {
        "cs": "Počítač nesplňuje požadavky Windows 11 ({missing}). Zvažte výměnu počítače; do té doby "
              "u Windows 10 pomůže program rozšířených bezpečnostních aktualizací (ESU).",
        "sk": "Počítač nespĺňa požiadavky Windows 11 ({missing}). Zvážte výmenu počítača; dovtedy "
              "pri Windows 10 pomôže program rozšírených bezpečnostných aktualizácií (ESU).",
    },
    "sys.hw.short.old": {
        "cs": "Počítač nesplňuje požadavky Windows 11 ({missing}), proto zvažte nový počítač.",
        "sk": "Počítač nespĺňa požiadavky Windows 11 ({missing}), preto zvážte nový počítač.",
    },
    "sys.hw.era": {
        "cs": "Počítač z doby tohoto systému požadavky Windows 11 obvykle nesplňuje, proto zvažte nový počítač.",
        "sk": "Počítač z obdobia tohto systému požiadavky Windows 11 zvyčajne nespĺňa, preto zvážte nový počítač.",
    },
    "sys.hw.unknown": {
        "cs": "Nepodařilo se ověřit všechny požadavky Windows 11 ({unknown}). Ověřte je aplikací "
              "Kontrola stavu počítače (PC Health Check); pokud je počítač splňuje, přejděte na Windows 11, "
              "jinak zvažte nový počítač.",
        "sk": "Nepodarilo sa overiť všetky požiadavky Windows 11 ({unknown}). Overte ich aplikáciou "
              "Kontrola stavu počítača (PC Health Check); ak ich počítač spĺňa, prejdite na Windows 11, "
              "inak zvážte nový počítač.",
    },
    "sys.hw.cpu": {"cs": "64bitový procesor", "sk": "64-bitový procesor"},
    "sys.hw.tpm": {"cs": "TPM 2.0", "sk": "TPM 2.0"},
    "sys.hw.uefi": {"cs": "UEFI", "sk": "UEFI"},
    "sys.hw.memory": {"cs": "aspoň 4 GB paměti", "sk": "aspoň 4 GB pamäte"},
    "sys.uptime": {
        "cs": "Počítač běží bez restartu {days} dní.",
        "sk": "Počítač beží bez reštartu {days} dní.",
    },
    "sys.uptime.fix": {
        "cs": "Restartujte počítač přes Start > Restartovat; pouhé vypnutí s rychlým spuštěním se nepočítá.",
        "sk": "Reštartujte počítač cez Štart > Reštartovať; obyčajné vypnutie s rýchlym spustením sa nepočíta.",
    },
    "sys.uptime.why": {
        "cs": "Dlouho běžící Windows se zpomalují a nedokončí aktualizace.",
        "sk": "Dlho bežiace Windows sa spomaľujú a nedokončia aktualizácie.",
    },
    "sys.memory.low": {
        "cs": "Počítač má málo operační paměti: {size}.",
        "sk": "Počítač má málo operačnej pamäte: {size}.",
    },
    "sys.memory.ok": {"cs": "Operační paměť: {size}.", "sk": "Operačná pamäť: {size}."},
    "sys.memory.full": {
        "cs": "Při kontrole byla paměť skoro plná: volných {free} z {size}.",
        "sk": "Pri kontrole bola pamäť takmer plná: voľných {free} z {size}.",
    },
    "sys.memory.fix": {
        "cs": "Zvažte rozšíření operační paměti (RAM) a zavírejte programy, které nepotřebujete.",
        "sk": "Zvážte rozšírenie operačnej pamäte (RAM) a zatvárajte programy, ktoré nepotrebujete.",
    },
    "sys.memory.why": {
        "cs": "Při nedostatku paměti Windows odkládají data na disk a počítač se výrazně zpomalí.",
        "sk": "Pri nedostatku pamäte Windows odkladajú dáta na disk a počítač sa výrazne spomalí.",
    },
}


def _day(d):
    return f"{d.day}.{d.month}.{d.year}"


def _product(os_record):
    name = label(os_record.get("product_name"))
    return name or "Windows " + text(os_record.get("family"))


def _support_end(os_record):
    """End of support of the release, or None when not known."""
    family = text(os_record.get("family"))
    if family == "server":
        return _server_end(os_record)
    if family in ("10", "11") and _is_ltsc(os_record):
        ends = LTSC_END.get(integer(os_record.get("build")))
        iot = text(os_record.get("edition_id")).lower().startswith("iot")
        return ends[1 if iot else 0] if ends else None
    return FAMILY_END.get(family)


def _server_end(os_record):
    major, minor = integer(os_record.get("major")), integer(os_record.get("minor"))
    build = integer(os_record.get("build"))
    numbers = re.match(r"(\d+)\.(\d+)\.(\d+)", text(os_record.get("version")))
    if numbers and numbers.group(0) != "0.0.0":
        major = major if major is not None else int(numbers.group(1))
        minor = minor if minor is not None else int(numbers.group(2))
        build = build if build is not None else int(numbers.group(3))
    if major is None or minor is None:
        named = re.search(r"Server (\d{4})( R2)?\b", label(os_record.get("product_name")))
        key = SERVER_BY_NAME.get((named.group(1), bool(named.group(2)))) if named else None
        if isinstance(key, tuple):
            major, minor = key
        elif key is not None:
            major, minor, build = 10, 0, key
    if (major, minor) == (10, 0):
        return SERVER_END_BY_BUILD.get(build)
    return SERVER_END_BY_VERSION.get((major, minor))


def _eleven_requirements(document, ctx):
    """Windows 11 requirements the machine fails, and those it could not tell."""
    system = obj(document.get("system"))
    bios = obj(system.get("bios"))
    cpu64 = flag(path(system, "cpu", "supports_64bit"))
    tpm = text(bios.get("tpm_version"))
    tpm_present = flag(bios.get("tpm_present"))
    uefi = flag(bios.get("uefi"))
    total = integer(path(system, "memory", "total_mb")) or 0
    checks = [
        ("sys.hw.cpu", None if cpu64 is None else cpu64),
        ("sys.hw.tpm", True if tpm == "2.0" else False if tpm or tpm_present is False else None),
        ("sys.hw.uefi", uefi),
        ("sys.hw.memory", None if total <= 0 else total >= ELEVEN_MIN_MB),
    ]
    failing = [ctx.t(key) for key, ok in checks if ok is False]
    unknown = [ctx.t(key) for key, ok in checks if ok is None]
    return failing, unknown


def _hardware_advice(document, ctx, retired_key):
    """(route, sentence) about moving this machine to Windows 11."""
    failing, unknown = _eleven_requirements(document, ctx)
    if failing:
        return "esu_or_replace" if retired_key == "sys.hw.short" else "replace", \
            ctx.t(retired_key, missing=", ".join(failing))
    if unknown and text(path(document, "system", "os", "family")) in ("xp", "vista"):
        return "replace", ctx.t("sys.hw.era")  # no checking tool runs there
    if unknown:
        return "check_for_11", ctx.t("sys.hw.unknown", unknown=", ".join(unknown))
    return "upgrade_to_11", ctx.t("sys.hw.ready")


def _hardware_detail(document):
    system = obj(document.get("system"))
    return values(cpu_supports_64bit=flag(path(system, "cpu", "supports_64bit")),
                  tpm_version=text(path(system, "bios", "tpm_version")) or None,
                  uefi=flag(path(system, "bios", "uefi")),
                  memory_total_mb=integer(path(system, "memory", "total_mb")))


def check(document, ctx):
    return _support(document, ctx)[0] + _clock(document, ctx) + _uptime(document, ctx) + _memory(document, ctx)


def advice(document, ctx):
    return _support(document, ctx)[1]


def _support(document, ctx):
    os_record = obj(path(document, "system", "os"))
    family = text(os_record.get("family"))
    product = _product(os_record)
    end = _support_end(os_record)
    today = ctx.now.date()
    detail = values(family=family or None, product_name=label(os_record.get("product_name")) or None,
                    edition_id=label(os_record.get("edition_id")) or None,
                    build=integer(os_record.get("build")),
                    display_version=label(os_record.get("display_version")) or None,
                    support_end=end.isoformat() if end else None, reference_date=today.isoformat())
    if end is not None and today > end and family == "server":
        fix = Recommendation("sys.retired", ctx.t("sys.retired.server.fix"), ctx.t("sys.retired.why"), "high")
        return [Finding(AREA, RED, ctx.t("sys.retired", product=product, date=_day(end)), detail, fix)], None
    if end is not None and today > end:
        fix = Recommendation("sys.retired", ctx.t("sys.retired.fix"), ctx.t("sys.retired.why"), "high")
        finding = Finding(AREA, RED, ctx.t("sys.retired", product=product, date=_day(end)), detail, fix)
        if family == "10":
            route, hardware = _hardware_advice(document, ctx, "sys.hw.short")
            text_ = ctx.t("sys.advice.10", hardware=hardware)
        else:
            route, hardware = _hardware_advice(document, ctx, "sys.hw.short.old")
            text_ = ctx.t("sys.advice.old", product=product, hardware=hardware)
        finding.detail += "; " + _hardware_detail(document)
        return [finding], SystemAdvice(route, text_)
    if end is not None:
        return [Finding(AREA, GREEN, ctx.t("sys.supported", product=product, date=_day(end)), detail)], None
    if family == "11" and not _is_ltsc(os_record):
        return [_eleven(os_record, product, today, ctx)], None
    if family in ("", "unknown"):
        return [Finding(AREA, UNKNOWN, ctx.t("sys.release.unknown"), detail or "os.family absent")], None
    return [Finding(AREA, UNKNOWN, ctx.t("sys.support.unknown", product=product),
                    detail + " (release not in the support table)")], None


def _is_ltsc(os_record):
    """Long-term servicing editions: EnterpriseS (N, Eval) and IoTEnterpriseS
    (IoT Enterprise without the S follows the ordinary releases)."""
    return text(os_record.get("edition_id")).lower().startswith(("enterprises", "iotenterprises"))


def _eleven(os_record, product, today, ctx):
    release = label(os_record.get("display_version"), 8).upper()
    business = any(word in text(os_record.get("edition_id")) for word in ("Enterprise", "Education"))
    ends = ELEVEN_END.get(release)
    end = ends[1 if business else 0] if ends else None
    detail = values(family="11", display_version=release or None,
                    edition_id=label(os_record.get("edition_id")) or None,
                    support_end=end.isoformat() if end else None, reference_date=today.isoformat())
    if end is not None and today > end:
        fix = Recommendation("sys.feature", ctx.t("sys.feature.fix"), ctx.t("sys.feature.why"), "medium")
        return Finding(AREA, ORANGE, ctx.t("sys.feature", release=release, date=_day(end)), detail, fix)
    if end is not None:
        return Finding(AREA, GREEN, ctx.t("sys.supported", product=product, date=_day(end)), detail)
    if re.fullmatch(r"\d\dH\d", release) and release > max(ELEVEN_END):
        # A release newer than the table: supported for a year and more.
        return Finding(AREA, GREEN, ctx.t("sys.supported.plain", product=product), detail)
    return Finding(AREA, UNKNOWN, ctx.t("sys.support.unknown", product=product),
                   detail + " (release not in the support table)")


def _clock(document, ctx):
    """The PC's clock against the service's. A saved file uploaded later may
    be old, so only a clock ahead counts for it."""
    raw = text(document.get("collected_at"))
    shown = parse_time(raw)
    if shown is None:
        return []
    ahead = shown - ctx.now
    if ahead <= CLOCK_TOLERANCE and (ctx.from_file or -ahead <= CLOCK_TOLERANCE):
        return []
    fix = Recommendation("sys.clock", ctx.t("sys.clock.fix"), ctx.t("sys.clock.why"), "medium")
    return [Finding(AREA, ORANGE, ctx.t("sys.clock", shown=_day(shown.date()), real=_day(ctx.now.date())),
                    values(collected_at=raw, received_at=ctx.now.strftime("%Y-%m-%dT%H:%M:%SZ"),
                           difference_hours=int(ahead.total_seconds() // 3600))
                    + f" (orange when more than {CLOCK_TOLERANCE.days} day apart)", fix)]


def _uptime(document, ctx):
    seconds = integer(path(document, "system", "uptime_seconds"))
    if seconds is None or seconds < 0:
        return []
    days = seconds // 86400
    if days <= LONG_UPTIME_DAYS:
        return []
    fix = Recommendation("restart", ctx.t("sys.uptime.fix"), ctx.t("sys.uptime.why"), "low")
    return [Finding(AREA, ORANGE, ctx.t("sys.uptime", days=days),
                    values(uptime_seconds=seconds, days=days) + f" (orange > {LONG_UPTIME_DAYS} days)",
                    fix)]


def _memory(document, ctx):
    memory = obj(path(document, "system", "memory"))
    total = integer(memory.get("total_mb"))
    if total is None or total <= 0:
        return []
    family = text(path(document, "system", "os", "family"))
    red, orange = MEMORY.get(family, MEMORY_DEFAULT)
    size = ctx.size(total * 1024 * 1024)
    detail = values(total_mb=total, os_family=family or None,
                    slots_total=integer(memory.get("slots_total")),
                    max_capacity_mb=integer(memory.get("max_capacity_mb"))) + \
        f" (red < {red} MB, orange < {orange} MB)"
    fix = Recommendation("sys.memory", ctx.t("sys.memory.fix"), ctx.t("sys.memory.why"), "low")
    findings = []
    if total < orange:
        findings.append(Finding(AREA, RED if total < red else ORANGE,
                                ctx.t("sys.memory.low", size=size), detail, fix))
    else:
        findings.append(Finding(AREA, GREEN, ctx.t("sys.memory.ok", size=size), detail))
    available = integer(memory.get("available_mb"))
    if available is not None and 0 <= available and available * 10 < total:
        findings.append(Finding(
            AREA, ORANGE, ctx.t("sys.memory.full", free=ctx.size(available * 1024 * 1024), size=size),
            values(available_mb=available, total_mb=total) + " (orange < 10 % available)", fix))
    return findings
