"""The report as an HTML page for the browser. Every text is escaped: the
report carries names taken from the uploaded document."""

from html import escape

LABELS = {
    "title": {"cs": "Zpráva o stavu počítače", "sk": "Správa o stave počítača"},
    "overall": {"cs": "Celkový stav", "sk": "Celkový stav"},
    "details": {"cs": "Podrobnosti", "sk": "Podrobnosti"},
    "recommendations": {"cs": "Doporučené kroky", "sk": "Odporúčané kroky"},
    "none": {"cs": "Žádné kroky nejsou potřeba.", "sk": "Žiadne kroky nie sú potrebné."},
    "why": {"cs": "Proč", "sk": "Prečo"},
    "risk": {"cs": "Riziko", "sk": "Riziko"},
    "system_advice": {"cs": "Doporučení k systému", "sk": "Odporúčanie k systému"},
    "processing": {"cs": "Zprávu právě připravujeme…", "sk": "Správu práve pripravujeme…"},
    "waiting": {"cs": "Čekáme na údaje z počítače…", "sk": "Čakáme na údaje z počítača…"},
    "failed": {"cs": "Zprávu se nepodařilo připravit.", "sk": "Správu sa nepodarilo pripraviť."},
    "expired": {"cs": "Platnost této zprávy vypršela. Spusťte kontrolu počítače znovu a dostanete novou.",
                "sk": "Platnosť tejto správy vypršala. Spustite kontrolu počítača znova a dostanete novú."},
    "missing": {"cs": "Tuto zprávu jsme nenašli. Zkontrolujte adresu, nebo spusťte kontrolu počítače znovu.",
                "sk": "Túto správu sme nenašli. Skontrolujte adresu alebo spustite kontrolu počítača znova."},
    "upload.title": {"cs": "Zpráva z uloženého souboru", "sk": "Správa z uloženého súboru"},
    "upload.intro": {
        "cs": "Počítač bez internetu: spusťte na něm kontrolu s volbami -offline -out soubor.json, "
              "přeneste soubor (třeba na USB disku) a vyberte ho zde. Soubor může být i zkomprimovaný (gzip).",
        "sk": "Počítač bez internetu: spustite na ňom kontrolu s voľbami -offline -out subor.json, "
              "preneste súbor (napríklad na USB kľúči) a vyberte ho tu. Súbor môže byť aj skomprimovaný (gzip)."},
    "upload.file": {"cs": "Soubor s výsledkem kontroly", "sk": "Súbor s výsledkom kontroly"},
    "upload.language": {"cs": "Jazyk zprávy", "sk": "Jazyk správy"},
    "upload.send": {"cs": "Vytvořit zprávu", "sk": "Vytvoriť správu"},
    "upload.bad": {"cs": "Tento soubor nelze použít: není to výsledek kontroly (JSON, případně gzip).",
                   "sk": "Tento súbor nemožno použiť: nie je to výsledok kontroly (JSON, prípadne gzip)."},
    "upload.large": {"cs": "Soubor je příliš velký.", "sk": "Súbor je príliš veľký."},
    "upload.busy": {"cs": "Služba je právě vytížená. Zkuste to prosím za chvíli znovu.",
                    "sk": "Služba je práve vyťažená. Skúste to prosím o chvíľu znova."},
    "light.green": {"cs": "V POŘÁDKU", "sk": "V PORIADKU"},
    "light.orange": {"cs": "STOJÍ ZA POZORNOST", "sk": "STOJÍ ZA POZORNOSŤ"},
    "light.red": {"cs": "POTŘEBUJE OPRAVU", "sk": "POTREBUJE OPRAVU"},
    "light.unknown": {"cs": "NEPODAŘILO SE ZJISTIT", "sk": "NEPODARILO SA ZISTIŤ"},
    "risk.low": {"cs": "malé", "sk": "malé"},
    "risk.medium": {"cs": "střední", "sk": "stredné"},
    "risk.high": {"cs": "vyšší", "sk": "vyššie"},
}
LIGHTS = ("green", "orange", "red")

# Every text wraps, long unbroken ones (paths, device ids) anywhere: the page is
# read on phones too and must never scroll sideways.
STYLE = """
*{box-sizing:border-box}
body{font-family:system-ui,Segoe UI,sans-serif;max-width:52rem;margin:2rem auto;padding:0 1rem;color:#222;
overflow-wrap:anywhere;word-break:normal}
.light{display:inline-block;padding:.1rem .5rem;border-radius:.3rem;color:#fff;font-weight:bold;font-size:.85rem}
.green{background:#2e7d32}.orange{background:#e08600}.red{background:#c62828}.unknown{background:#777}
section{border-top:1px solid #ddd;margin-top:1.2rem;padding-top:.6rem}
li{margin:.3rem 0}.detail{color:#666;font-size:.85rem;font-family:monospace}
.why,.risk{color:#555;font-size:.9rem}.advice{background:#fff6e0;padding:.8rem;border-radius:.3rem}
.disclosure{color:#777;font-size:.85rem;margin-top:2rem}
"""


def _lang(language):
    return language if language in ("cs", "sk") else "cs"


def _label(key, language):
    return LABELS[key][_lang(language)]


def _light(status, language):
    known = status if status in LIGHTS else "unknown"
    return f'<span class="light {known}">{escape(_label("light." + known, language))}</span>'


def _text(value):
    return escape(value if isinstance(value, str) else "")


def _page(language, title, body, refresh=False):
    meta = '<meta http-equiv="refresh" content="3">' if refresh else ""
    return (f'<!DOCTYPE html>\n<html lang="{_lang(language)}"><head><meta charset="utf-8">{meta}'
            f'<meta name="viewport" content="width=device-width, initial-scale=1">'
            f"<title>{escape(title)}</title><style>{STYLE}</style></head><body>{body}</body></html>\n")


def render_state(state, language):
    """A page for a report that is not ready: it reloads itself while pending."""
    message = _label(state if state in ("processing", "waiting", "expired") else "failed", language)
    title = _label("title", language)
    return _page(language, title, f"<h1>{escape(title)}</h1><p>{escape(message)}</p>",
                 refresh=state in ("processing", "waiting"))


def render_missing():
    """No such report: the language is not known, so both are shown."""
    title = _label("title", "cs")
    body = "".join(f'<p lang="{lang}">{escape(_label("missing", lang))}</p>' for lang in ("cs", "sk"))
    return _page("cs", title, f"<h1>{escape(title)}</h1>{body}")


def render_upload(language, problem=""):
    """The form for a document saved with -offline -out. Plain HTML, no
    script: the page sends the same policy as the report."""
    other = "sk" if _lang(language) == "cs" else "cs"
    title = _label("upload.title", language)
    note = f'<p class="problem"><strong>{escape(_label(problem, language))}</strong></p>' if problem else ""
    options = "".join(f'<option value="{lang}"{" selected" if lang == _lang(language) else ""}>'
                      f'{"Čeština" if lang == "cs" else "Slovenčina"}</option>' for lang in (_lang(language), other))
    body = (f"<h1>{escape(title)}</h1>{note}<p>{escape(_label('upload.intro', language))}</p>"
            f'<form method="post" action="/upload" enctype="multipart/form-data">'
            f'<p><label>{escape(_label("upload.file", language))}<br>'
            f'<input type="file" name="document" required></label></p>'
            f'<p><label>{escape(_label("upload.language", language))}<br>'
            f'<select name="locale">{options}</select></label></p>'
            f'<p><button type="submit">{escape(_label("upload.send", language))}</button></p></form>')
    return _page(language, title, body)


def render_report(report, language):
    title = _label("title", language)
    parts = [f"<h1>{escape(title)}</h1>",
             f'<p>{escape(_label("overall", language))}: {_light(report.get("overall"), language)}</p>']
    if report.get("headline"):
        parts.append(f"<h2>{_text(report.get('headline'))}</h2>")
    if report.get("summary"):
        parts.append(f"<p>{_text(report.get('summary'))}</p>")
    parts.append(f"<h2>{escape(_label('details', language))}</h2>")
    for section in _dicts(report.get("sections")):
        parts.append(f"<section><h3>{_light(section.get('status'), language)} "
                     f"{_text(section.get('title'))}</h3><p>{_text(section.get('text'))}</p><ul>")
        for finding in _dicts(section.get("findings")):
            detail = finding.get("detail")
            extra = f'<br><span class="detail">{_text(detail)}</span>' if detail else ""
            parts.append(f"<li>{_light(finding.get('status'), language)} {_text(finding.get('text'))}"
                         f"{extra}</li>")
        parts.append("</ul></section>")
    parts.append(f"<section><h2>{escape(_label('recommendations', language))}</h2>")
    recommendations = _dicts(report.get("recommendations"))
    if recommendations:
        parts.append("<ol>")
        for rec in recommendations:
            parts.append(f"<li>{_text(rec.get('text'))}")
            if rec.get("why"):
                parts.append(f'<div class="why">{escape(_label("why", language))}: {_text(rec.get("why"))}</div>')
            if rec.get("risk") in ("low", "medium", "high"):
                parts.append(f'<div class="risk">{escape(_label("risk", language))}: '
                             f'{escape(_label("risk." + rec["risk"], language))}</div>')
            parts.append("</li>")
        parts.append("</ol>")
    else:
        parts.append(f"<p>{escape(_label('none', language))}</p>")
    parts.append("</section>")
    advice = report.get("system_advice")
    if isinstance(advice, dict) and advice.get("text"):
        parts.append(f"<section><h2>{escape(_label('system_advice', language))}</h2>"
                     f'<p class="advice">{_text(advice.get("text"))}</p></section>')
    if report.get("ai_disclosure"):
        parts.append(f'<p class="disclosure">{_text(report.get("ai_disclosure"))}</p>')
    return _page(language, title, "\n".join(parts))


def _dicts(value):
    return [v for v in value if isinstance(v, dict)] if isinstance(value, list) else []
