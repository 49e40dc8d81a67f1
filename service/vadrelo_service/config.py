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
    session_ttl: float = 3600.0         # an open session waits this long for its upload
    report_days: float = 30.0           # a report is readable this long after it was written
    forget_days: float = 30.0           # an expired link still names its language this long
    address_sessions: int = 300         # new sessions per client address ...
    address_window: float = 600.0       # ... in this many seconds (429 beyond)
    open_sessions: int = 50000          # sessions waiting for an upload (503 beyond)
    upload_memory: int = 256 * MiB      # inflated upload bytes held at once, all uploads together
    upload_wait: float = 30.0           # seconds an upload waits for that memory (503 afterwards)
    request_timeout: float = 60.0       # a whole request, first byte to last, TLS handshake included
    keepalive: float = 75.0             # an idle connection is closed after this
    max_connections: int = 4096         # open connections per worker; more wait in the listen queue
    backlog: int = 2048
    workers: int = 4                    # processes; fault switches make it 1
    threads: int = 64
    graceful_timeout: float = 30.0      # requests in flight get this long on SIGTERM
    database: str = ""                  # postgresql://...; empty: SQLite in data_dir
    db_connections: int = 8             # PostgreSQL connections per worker
    data_dir: str = ""                  # default: service/data
    forwarded_allow: str = "127.0.0.1,::1"   # peers whose X-Forwarded-* headers are believed
    sweep_interval: float = 60.0
    listen_host: str = "127.0.0.1"     # host:port of the listening socket, for addresses without Host
    quiet: bool = False
    keep_uploads: str = ""              # folder that gets each received document
    keep_uploads_days: float = 7.0      # kept documents are deleted after this
    faults: Faults = None

    def __post_init__(self):
        if self.faults is None:
            self.faults = Faults()

    @property
    def tls(self):
        return bool(self.tls_cert)
