"""Free space, disk health and space that can be reclaimed."""

from ..doc import flag, integer, label, obj, objs, text
from .common import GREEN, ORANGE, RED, UNKNOWN, Finding, Recommendation, values

AREA = "disk"
GiB = 1024 ** 3

# Free space on the system volume: a limit is reached only when both the
# share and the amount are under it, so a large disk with a few per cent free
# is not short of room. Windows needs that room for updates and its page file.
FREE_ORANGE = (10.0, 20 * GiB)             # percent, bytes
FREE_RED = (5.0, 10 * GiB)
# Any other fixed volume (a data or backup disk) is the user's own: nearly full
# is worth a look whatever its size, never a repair.
FREE_OTHER_ORANGE = 5.0                    # percent
REALLOCATED_RED = 100
WEAR_ORANGE, WEAR_RED = 90, 100            # percent of rated SSD life used
# No drive has more spare sectors than this; a larger value is a vendor-packed
# raw field, not a count (older agents sent them).
MAX_SECTOR_COUNT = 0xFFFF
# Top of the makers' usual operating range, by kind of drive: 3.5" and 2.5"
# hard disks 0-60 °C, SATA SSDs 0-70 °C, NVMe SSDs 0-70 °C (composite
# temperature; they throttle above). A drive of unknown kind gets the lowest.
HOT_C = {"hdd": 60, "ssd": 70, "nvme": 70}
HOT_UNKNOWN_C = 60
# Buses over which drives give no health data (USB bridges, card readers,
# virtual disks): their unknown state is expected, a note rather than a gap.
NO_HEALTH_BUSES = ("usb", "sd", "virtual", "other", "unknown")

# Space the user can reclaim without losing own files, with the size from
# which it is worth a finding.
RECLAIMABLE = {
    "user_temp": (2 * GiB, "Dočasné soubory uživatele", "Dočasné súbory používateľa"),
    "windows_temp": (2 * GiB, "Dočasné soubory Windows", "Dočasné súbory Windows"),
    "windows_update_cache": (4 * GiB, "Mezipaměť aktualizací Windows",
                             "Vyrovnávacia pamäť aktualizácií Windows"),
    "recycle_bin": (5 * GiB, "Koš", "Kôš"),
    "windows_old": (1 * GiB, "Složka se starou instalací Windows (Windows.old)",
                    "Priečinok so starou inštaláciou Windows (Windows.old)"),
    "browser_cache": (2 * GiB, "Mezipaměť prohlížečů", "Vyrovnávacia pamäť prehliadačov"),
    "crash_dumps": (2 * GiB, "Záznamy o pádech programů", "Záznamy o pádoch programov"),
}

TEXTS = {
    "disk.free.red": {
        "cs": "Na disku {mount} skoro není místo: volných {free} z {total} ({pct} %).",
        "sk": "Na disku {mount} takmer nie je miesto: voľných {free} z {total} ({pct} %).",
    },
    "disk.free.orange": {
        "cs": "Na disku {mount} dochází místo: volných {free} z {total} ({pct} %).",
        "sk": "Na disku {mount} dochádza miesto: voľných {free} z {total} ({pct} %).",
    },
    "disk.free.green": {
        "cs": "Na disku {mount} je volných {free} z {total} ({pct} %).",
        "sk": "Na disku {mount} je voľných {free} z {total} ({pct} %).",
    },
    "disk.free.fix": {
        "cs": "Na disku {mount} uvolněte místo: smažte nepotřebné soubory, vysypte koš a spusťte Vyčištění disku.",
        "sk": "Na disku {mount} uvoľnite miesto: zmažte nepotrebné súbory, vysypte kôš a spustite Čistenie disku.",
    },
    "disk.free.why": {
        "cs": "Když na disku dochází místo, Windows se zpomalí a nemohou se nainstalovat aktualizace.",
        "sk": "Keď na disku dochádza miesto, Windows sa spomalia a nemôžu sa nainštalovať aktualizácie.",
    },
    "disk.name": {"cs": "disk {index}", "sk": "disk {index}"},
    "disk.failing": {
        "cs": "Disk „{model}“ hlásí blížící se poruchu (SMART).",
        "sk": "Disk „{model}“ hlási blížiacu sa poruchu (SMART).",
    },
    "disk.pending": {
        "cs": "Disk „{model}“ má nestabilní sektory: {n}.",
        "sk": "Disk „{model}“ má nestabilné sektory: {n}.",
    },
    "disk.reallocated": {
        "cs": "Disk „{model}“ má přemapované sektory: {n}.",
        "sk": "Disk „{model}“ má premapované sektory: {n}.",
    },
    "disk.wear": {
        "cs": "SSD „{model}“ má spotřebováno {n} % své životnosti.",
        "sk": "SSD „{model}“ má spotrebovaných {n} % svojej životnosti.",
    },
    "disk.hot": {
        "cs": "Disk „{model}“ má vysokou teplotu: {n} °C.",
        "sk": "Disk „{model}“ má vysokú teplotu: {n} °C.",
    },
    "disk.media_errors": {
        "cs": "Disk „{model}“ hlásí chyby při čtení dat: {n}.",
        "sk": "Disk „{model}“ hlási chyby pri čítaní dát: {n}.",
    },
    "disk.media_errors.fix": {
        "cs": "Zálohujte si důležitá data z disku „{model}“ a za pár týdnů spusťte kontrolu znovu; "
              "když počet chyb poroste, nechte disk vyměnit.",
        "sk": "Zálohujte si dôležité dáta z disku „{model}“ a o pár týždňov spustite kontrolu znova; "
              "keď počet chýb porastie, nechajte disk vymeniť.",
    },
    "disk.media_errors.why": {
        "cs": "Disk některá data nepřečetl; rostoucí počet takových chyb předchází poruše.",
        "sk": "Disk niektoré dáta neprečítal; rastúci počet takých chýb predchádza poruche.",
    },
    "disk.smart.unknown": {
        "cs": "Stav disku „{model}“ (SMART) se nepodařilo zjistit.",
        "sk": "Stav disku „{model}“ (SMART) sa nepodarilo zistiť.",
    },
    "disk.smart.none": {
        "cs": "Disk „{model}“ svůj stav (SMART) přes toto připojení nehlásí.",
        "sk": "Disk „{model}“ svoj stav (SMART) cez toto pripojenie nehlási.",
    },
    "disk.healthy": {
        "cs": "Disk „{model}“ nehlásí žádné chyby (SMART).",
        "sk": "Disk „{model}“ nehlási žiadne chyby (SMART).",
    },
    "disk.replace.now": {
        "cs": "Hned si zálohujte důležitá data a nechte disk „{model}“ vyměnit.",
        "sk": "Hneď si zálohujte dôležité dáta a nechajte disk „{model}“ vymeniť.",
    },
    "disk.replace.now.why": {
        "cs": "Disk, který hlásí poruchu, může kdykoli přestat fungovat a data z něj se ztratí.",
        "sk": "Disk, ktorý hlási poruchu, môže kedykoľvek prestať fungovať a dáta z neho sa stratia.",
    },
    "disk.replace.plan": {
        "cs": "Zálohujte si data a naplánujte výměnu disku „{model}“.",
        "sk": "Zálohujte si dáta a naplánujte výmenu disku „{model}“.",
    },
    "disk.replace.plan.why": {
        "cs": "Opotřebení a vadné sektory ukazují, že disk stárne a může selhat.",
        "sk": "Opotrebenie a chybné sektory ukazujú, že disk starne a môže zlyhať.",
    },
    "disk.cool": {
        "cs": "Vyčistěte počítač od prachu a zajistěte mu volné větrání.",
        "sk": "Vyčistite počítač od prachu a zabezpečte mu voľné vetranie.",
    },
    "disk.cool.why": {
        "cs": "Přehřátý disk rychleji stárne a může ztrácet data.",
        "sk": "Prehriaty disk rýchlejšie starne a môže strácať dáta.",
    },
    "disk.space": {
        "cs": "{what}: {size}, které lze uvolnit.",
        "sk": "{what}: {size}, ktoré možno uvoľniť.",
    },
    "disk.space.fix": {
        "cs": "Spusťte Vyčištění disku (včetně systémových souborů) a vysypte koš.",
        "sk": "Spustite Čistenie disku (vrátane systémových súborov) a vysypte kôš.",
    },
    "disk.space.why": {
        "cs": "Dočasné soubory a mezipaměti zbytečně zabírají místo na disku.",
        "sk": "Dočasné súbory a vyrovnávacie pamäte zbytočne zaberajú miesto na disku.",
    },
}


def check(document, ctx):
    disks = obj(document.get("disks"))
    return _volumes(disks, ctx) + _physical(disks, ctx) + _space(disks, ctx)


def _system_mounts(volumes):
    """The system volume: the one marked so, else C: when no volume says."""
    marked = [v for v in volumes if flag(v.get("is_system")) is not None]
    if marked:
        return {label(v.get("mount"), 8) for v in marked if flag(v.get("is_system")) is True}
    return {"C:"}


def _short(pct, free, limit):
    return pct < limit[0] and free < limit[1]


def _volumes(disks, ctx):
    findings = []
    volumes = objs(disks.get("volumes"))
    system = _system_mounts(volumes)
    for volume in volumes:
        if text(volume.get("kind")) != "fixed":
            continue
        total, free = integer(volume.get("total_bytes")), integer(volume.get("free_bytes"))
        if total is None or free is None or total <= 0 or free < 0:
            continue
        mount = label(volume.get("mount"), 8)
        is_system = mount in system
        pct = min(100.0, free * 100.0 / total)
        if is_system:
            status = RED if _short(pct, free, FREE_RED) else ORANGE if _short(pct, free, FREE_ORANGE) else GREEN
        else:
            status = ORANGE if pct < FREE_OTHER_ORANGE else GREEN
        fix = None
        if status != GREEN:
            fix = Recommendation("disk.free." + mount, ctx.t("disk.free.fix", mount=mount),
                                 ctx.t("disk.free.why"), "medium" if status == RED else "low")
        limits = (f" (system volume: orange < {FREE_ORANGE[0]:g} % and < {FREE_ORANGE[1] // GiB} GB, "
                  f"red < {FREE_RED[0]:g} % and < {FREE_RED[1] // GiB} GB)" if is_system else
                  f" (other volume: orange < {FREE_OTHER_ORANGE:g} %)")
        findings.append(Finding(
            AREA, status,
            ctx.t("disk.free." + status, mount=mount, free=ctx.size(free),
                  total=ctx.size(total), pct=ctx.number(pct)),
            values(mount=mount, kind="fixed", system=is_system, free_bytes=free, total_bytes=total,
                   free_percent=f"{pct:.1f}") + limits,
            fix))
    return findings


def _physical(disks, ctx):
    findings = []
    for disk in objs(disks.get("physical")):
        index = integer(disk.get("index")) or 0
        model = label(disk.get("model")) or ctx.t("disk.name", index=index)
        smart = obj(disk.get("smart"))
        status = text(smart.get("status"))
        pending = _count(smart.get("pending_sectors"))
        reallocated = _count(smart.get("reallocated_sectors"))
        media_errors = integer(smart.get("media_errors"))
        wear = integer(smart.get("wear_percent_used"))
        temperature = integer(smart.get("temperature_c"))
        kind = _kind(disk)
        detail = values(index=index, model=model, bus=text(disk.get("bus")) or None,
                        media=text(disk.get("media")) or None,
                        smart_status=status or None, pending_sectors=pending,
                        reallocated_sectors=reallocated, media_errors=media_errors,
                        wear_percent_used=wear, temperature_c=temperature)

        issues = []
        if status == "failing":
            issues.append((RED, ctx.t("disk.failing", model=model)))
        if pending is not None and pending > 0:
            issues.append((RED, ctx.t("disk.pending", model=model, n=pending)))
        if reallocated is not None and reallocated > 0:
            issues.append((RED if reallocated >= REALLOCATED_RED else ORANGE,
                           ctx.t("disk.reallocated", model=model, n=reallocated)))
        if wear is not None and wear > WEAR_ORANGE:
            issues.append((RED if wear >= WEAR_RED else ORANGE, ctx.t("disk.wear", model=model, n=wear)))

        if issues:
            urgent = any(s == RED for s, _ in issues)
            fix = Recommendation(
                "disk.replace." + str(index),
                ctx.t("disk.replace.now" if urgent else "disk.replace.plan", model=model),
                ctx.t("disk.replace.now.why" if urgent else "disk.replace.plan.why"),
                "high" if urgent else "medium")
            limits = (f" (pending red > 0; reallocated orange > 0, red >= {REALLOCATED_RED}; "
                      f"wear orange > {WEAR_ORANGE} %, red >= {WEAR_RED} %)")
            findings += [Finding(AREA, s, sentence, detail + limits, fix) for s, sentence in issues]
        if media_errors is not None and media_errors > 0:
            findings.append(Finding(
                AREA, ORANGE, ctx.t("disk.media_errors", model=model, n=media_errors),
                detail + " (media errors orange > 0)",
                Recommendation("disk.media_errors." + str(index),
                               ctx.t("disk.media_errors.fix", model=model),
                               ctx.t("disk.media_errors.why"), "medium")))
        hot = HOT_C.get(kind, HOT_UNKNOWN_C)
        if temperature is not None and temperature >= hot:
            findings.append(Finding(
                AREA, ORANGE, ctx.t("disk.hot", model=model, n=temperature),
                detail + f" (orange >= {hot} °C for {kind or 'a drive of unknown kind'})",
                Recommendation("disk.cool", ctx.t("disk.cool"), ctx.t("disk.cool.why"), "low")))
        if issues or (media_errors or 0) > 0:
            continue
        if status == "ok":
            findings.append(Finding(AREA, GREEN, ctx.t("disk.healthy", model=model), detail))
        elif text(disk.get("bus")) in NO_HEALTH_BUSES:
            findings.append(Finding(AREA, GREEN, ctx.t("disk.smart.none", model=model),
                                    detail + " (no health data over this bus)"))
        elif status != "failing":  # not read: neither healthy nor failing
            findings.append(Finding(AREA, UNKNOWN, ctx.t("disk.smart.unknown", model=model), detail))
    return findings


def _count(value):
    """A sector count, or None when absent or not a plausible count."""
    n = integer(value)
    return n if n is not None and 0 <= n <= MAX_SECTOR_COUNT else None


def _kind(disk):
    """"nvme", "ssd", "hdd" or "" (not known): what the temperature limit depends on."""
    if text(disk.get("bus")) == "nvme":
        return "nvme"
    media = text(disk.get("media"))
    return media if media in ("ssd", "hdd") else ""


def _space(disks, ctx):
    findings = []
    fix = Recommendation("disk.space", ctx.t("disk.space.fix"), ctx.t("disk.space.why"), "low")
    for usage in objs(disks.get("space_usage")):
        ident = text(usage.get("id"))
        size = integer(usage.get("bytes"))
        if ident not in RECLAIMABLE or size is None:
            continue
        threshold, cs, sk = RECLAIMABLE[ident]
        if size < threshold:
            continue
        findings.append(Finding(
            AREA, ORANGE,
            ctx.t("disk.space", what=cs if ctx.language == "cs" else sk, size=ctx.size(size)),
            values(id=ident, bytes=size, files=integer(usage.get("files")),
                   truncated=flag(usage.get("truncated"))) + f" (orange >= {threshold} bytes)",
            fix))
    return findings
