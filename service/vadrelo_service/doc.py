"""Tolerant readers for the uploaded document.

The document comes from outside, so every value may have any JSON type.
Each reader returns a neutral value instead of raising on a wrong type.
"""

import math
from datetime import datetime, timezone


def obj(value):
    return value if isinstance(value, dict) else {}


def objs(value):
    """The dict elements of a list; anything else gives an empty list."""
    if not isinstance(value, list):
        return []
    return [v for v in value if isinstance(v, dict)]


def text(value, default=""):
    return value if isinstance(value, str) else default


INT64 = 2 ** 63


def integer(value):
    """A 64-bit int, or None. Booleans are not numbers here; floats must be
    finite; anything outside the 64-bit range counts as absent."""
    if isinstance(value, bool):
        return None
    if isinstance(value, float):
        if not math.isfinite(value):
            return None
        value = int(value)
    if isinstance(value, int) and -INT64 <= value < INT64:
        return value
    return None


def flag(value):
    return value if isinstance(value, bool) else None


def path(document, *keys):
    """Walk nested objects; a missing or non-object step gives {}."""
    current = document
    for key in keys:
        current = obj(current).get(key)
    return current


def label(value, limit=80):
    """A text for inclusion in report sentences: one line, bounded."""
    raw = text(value)
    cleaned = "".join(ch if ch.isprintable() else " " for ch in raw)
    cleaned = " ".join(cleaned.split())
    if len(cleaned) > limit:
        cleaned = cleaned[: limit - 1].rstrip() + "…"
    return cleaned


def parse_time(value):
    """An RFC 3339 date-time as an aware datetime, or None."""
    raw = text(value).strip()
    if len(raw) < 20 or raw[10] not in "Tt":
        return None
    if raw[-1] in "Zz":
        raw = raw[:-1] + "+00:00"
    try:
        parsed = datetime.fromisoformat(raw)
    except ValueError:
        return None
    if parsed.tzinfo is None:
        return None
    return parsed.astimezone(timezone.utc)
