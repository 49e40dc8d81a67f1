"""What rules produce, and the helpers they share."""

from dataclasses import dataclass, field

GREEN, ORANGE, RED = "green", "orange", "red"
# What the document gives no answer for. It is never "ok", and it ranks
# below a real warning.
UNKNOWN = "unknown"
SEVERITY = {GREEN: 0, UNKNOWN: 1, ORANGE: 2, RED: 3}

AREAS = ("drivers", "disk", "startup", "applications", "security", "updates", "system")
LANGUAGES = ("cs", "sk")


@dataclass
class Recommendation:
    key: str  # identical keys are merged so a step is listed once
    text: str
    why: str
    risk: str  # "low", "medium" or "high"


@dataclass
class Finding:
    area: str
    status: str
    text: str
    detail: str = ""
    recommendation: Recommendation | None = None


@dataclass
class SystemAdvice:
    path: str
    text: str


@dataclass
class Outcome:
    findings: list = field(default_factory=list)
    advice: SystemAdvice | None = None


def worst(statuses, default=GREEN):
    """The worst light: red, then orange, then unknown, then green."""
    result = default
    for status in statuses:
        if SEVERITY[status] > SEVERITY[result]:
            result = status
    return result


class Context:
    """Language and reference time of one report. now is when the service
    received the document: ages count from it, not from the PC's clock.
    from_file is true for a document the user saved earlier and uploaded
    later, whose collection time may lie days back with a right clock."""

    def __init__(self, language, now, texts, from_file=False):
        self.language = language if language in LANGUAGES else "cs"
        self.now = now
        self.from_file = from_file
        self._texts = texts

    def t(self, key, **values):
        entry = self._texts[key]
        return entry[self.language].format(**values)

    def size(self, n_bytes):
        """Bytes as the user sees them in Explorer (binary units, decimal comma)."""
        value = float(n_bytes)
        for unit in ("B", "KB", "MB", "GB", "TB"):
            if abs(value) < 1024 or unit == "TB":
                break
            value /= 1024
        return self.number(value, 0 if unit == "B" else 1) + " " + unit

    def number(self, value, decimals=1):
        return f"{value:.{decimals}f}".replace(".", ",")


def values(**named):
    """The detail line of a finding: the document values a rule used."""
    parts = []
    for key, value in named.items():
        if value is None:
            continue
        if isinstance(value, bool):
            value = "true" if value else "false"
        parts.append(f"{key}={value}")
    return ", ".join(parts)


def capped(findings, limit, more):
    """At most limit findings; the rest folded into one finding made by more(n)."""
    if len(findings) <= limit:
        return findings
    rest = findings[limit:]
    return findings[:limit] + [more(len(rest), worst(f.status for f in rest))]
