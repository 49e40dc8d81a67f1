"""Settings of one service instance, including the fault switches for tests."""

from dataclasses import dataclass

MiB = 1024 * 1024
ENDPOINTS = ("sessions", "diagnostics", "report")
UNSAFE_URLS = ("space", "script", "userinfo", "http", "quote", "long")


@dataclass
class Faults:
    fail_first: int = 0                 # first N API requests get 503
    rate_limit_code: str = ""           # answer 429 with this error code ...
    rate_limit_on: str = "sessions"     # ... at this endpoint
    report_failed: bool = False         # the report ends in status "failed"
    hold_report: float = 0.0            # seconds the report stays "processing"
    oversized: str = ""                 # endpoint whose answer exceeds 4 MiB
    oversized_bytes: int = 4 * MiB + 64 * 1024
    redirect: str = ""                  # endpoint answered with a redirect
    redirect_status: int = 302
    redirect_to: str = ""               # Location; default: a path on this server
    unsafe_report_url: str = ""         # kind of unsafe report_url to hand out
    slow_handshake: float = 0.0         # seconds before the TLS handshake of each connection
    slow_answer: float = 0.0            # seconds before each API answer


@dataclass
class Config:
    host: str = "127.0.0.1"
    port: int = 8000
    tls_cert: str = ""
    tls_key: str = ""
    public_url: str = ""                # base of report_url; default: the listening address
    max_body: int = 16 * MiB            # upload limit after decompression
    max_session_body: int = 64 * 1024
    poll_interval_ms: int = 1000
    session_ttl: float = 3600.0
    max_sessions: int = 1000
    socket_timeout: float = 30.0
    max_connections: int = 128
    quiet: bool = False
    keep_uploads: str = ""              # folder that gets each received document, for tests
    faults: Faults = None

    def __post_init__(self):
        if self.faults is None:
            self.faults = Faults()

    @property
    def tls(self):
        return bool(self.tls_cert)
