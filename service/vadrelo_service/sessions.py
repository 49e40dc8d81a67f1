"""Sessions kept in memory: code, token, uploaded report and its state."""

import hmac
import secrets
import threading
import time
from collections import OrderedDict
from dataclasses import dataclass, field

# No 0/O, 1/I/L: the user may read the code out over the phone.
CODE_ALPHABET = "23456789ABCDEFGHJKMNPQRSTUVWXYZ"

WAITING, PROCESSING, READY, FAILED = "waiting", "processing", "ready", "failed"


@dataclass
class Session:
    code: str
    token: str
    view_key: str              # part of the report page address, so it cannot be guessed
    locale: str
    created: float
    uploaded_at: float | None = None
    polled_since_upload: bool = False
    report: dict | None = None
    failed: bool = False
    lock: threading.Lock = field(default_factory=threading.Lock, repr=False)

    def token_matches(self, token):
        return hmac.compare_digest(self.token.encode(), token.encode())


def new_code():
    raw = "".join(secrets.choice(CODE_ALPHABET) for _ in range(8))
    return raw[:4] + "-" + raw[4:]


class Store:
    def __init__(self, ttl, limit, clock=time.monotonic):
        self._ttl, self._limit, self._clock = ttl, limit, clock
        self._sessions = OrderedDict()
        self._lock = threading.Lock()

    def create(self, locale):
        with self._lock:
            self._expire()
            while len(self._sessions) >= self._limit:
                self._sessions.popitem(last=False)
            code = new_code()
            while code in self._sessions:
                code = new_code()
            session = Session(code, secrets.token_urlsafe(32), secrets.token_urlsafe(16), locale,
                              self._clock())
            self._sessions[code] = session
            return session

    def get(self, code):
        """The session, or None when unknown; "expired" when its time is up."""
        with self._lock:
            session = self._sessions.get(code)
            if session is None:
                return None
            if self._clock() - session.created > self._ttl:
                del self._sessions[code]
                return "expired"
            return session

    def _expire(self):
        now = self._clock()
        for code in [c for c, s in self._sessions.items() if now - s.created > self._ttl]:
            del self._sessions[code]


def state(session, hold, clock=time.monotonic):
    """Report state seen by one poll. The first poll after an upload always
    sees "processing", so clients meet that state before "ready"."""
    with session.lock:
        if session.uploaded_at is None:
            return WAITING
        first = not session.polled_since_upload
        session.polled_since_upload = True
        if first or clock() - session.uploaded_at < hold:
            return PROCESSING
        return FAILED if session.failed or session.report is None else READY


def peek(session, hold, clock=time.monotonic):
    """The state for the report page, without counting as a poll."""
    with session.lock:
        if session.uploaded_at is None:
            return WAITING
        if clock() - session.uploaded_at < hold:
            return PROCESSING
        return FAILED if session.failed or session.report is None else READY
