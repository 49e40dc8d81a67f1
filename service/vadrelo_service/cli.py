"""Command line of the reference service."""

import argparse
import signal
import sys
import threading

from .config import ENDPOINTS, UNSAFE_URLS, Config, Faults
from .httpd import Server


def parse_args(argv):
    p = argparse.ArgumentParser(prog="server.py", description="Reference diagnostic service.")
    p.add_argument("--host", default="127.0.0.1", help="address to listen on (default 127.0.0.1)")
    p.add_argument("--port", type=int, default=8000, help="port; 0 picks a free one (default 8000)")
    p.add_argument("--tls-cert", default="", help="PEM certificate chain: serve HTTPS")
    p.add_argument("--tls-key", default="", help="PEM private key for --tls-cert")
    p.add_argument("--public-url", default="", help="base of report addresses (default: listening address)")
    p.add_argument("--max-body", type=int, default=Config.max_body,
                   help="largest upload after decompression, bytes (default %(default)s)")
    p.add_argument("--poll-interval-ms", type=int, default=Config.poll_interval_ms,
                   help="poll interval handed to clients (default %(default)s)")
    p.add_argument("--session-ttl", type=float, default=Config.session_ttl,
                   help="seconds a session lives (default %(default)s)")
    p.add_argument("--quiet", action="store_true", help="no request log on stderr")
    p.add_argument("--keep-uploads", default="", metavar="DIR",
                   help="write each received document, decompressed, to DIR/<session code>.json")
    f = p.add_argument_group("fault switches (for tests)")
    f.add_argument("--fail-first", type=int, default=0, metavar="N",
                   help="answer the first N API requests with 503")
    f.add_argument("--rate-limit", default="", metavar="CODE",
                   help="answer 429 with this error code (e.g. machine_limit)")
    f.add_argument("--rate-limit-on", choices=ENDPOINTS, default="sessions",
                   help="endpoint that --rate-limit applies to (default sessions)")
    f.add_argument("--report-failed", action="store_true", help='report status "failed"')
    f.add_argument("--hold-report", type=float, default=0.0, metavar="SECONDS",
                   help='keep the report "processing" for this long after the upload')
    f.add_argument("--oversized", choices=ENDPOINTS, default="",
                   help="answer this endpoint with a body larger than 4 MiB")
    f.add_argument("--oversized-bytes", type=int, default=Faults.oversized_bytes,
                   help="padding size for --oversized (default %(default)s)")
    f.add_argument("--redirect", choices=ENDPOINTS, default="", help="answer this endpoint with a redirect")
    f.add_argument("--redirect-status", type=int, choices=(301, 302, 303, 307, 308), default=302)
    f.add_argument("--redirect-to", default="", metavar="URL", help="Location of the redirect")
    f.add_argument("--unsafe-report-url", choices=UNSAFE_URLS, default="",
                   help="hand out an unsafe report_url of this kind")
    f.add_argument("--slow-handshake", type=float, default=0.0, metavar="SECONDS",
                   help="wait this long before the TLS handshake of each connection")
    f.add_argument("--slow-answer", type=float, default=0.0, metavar="SECONDS",
                   help="wait this long after each API request before answering")
    args = p.parse_args(argv)
    if bool(args.tls_cert) != bool(args.tls_key):
        p.error("--tls-cert and --tls-key go together")
    if not 0 <= args.port <= 65535:
        p.error("--port must be 0 to 65535")
    for name in ("fail_first", "max_body", "oversized_bytes"):
        if getattr(args, name) < 0:
            p.error(f"--{name.replace('_', '-')} must not be negative")
    if min(args.slow_handshake, args.slow_answer) < 0:
        p.error("--slow-handshake and --slow-answer must not be negative")
    if args.hold_report < 0 or args.session_ttl <= 0:
        p.error("--hold-report must not be negative and --session-ttl must be positive")
    return args


def config_from(args):
    faults = Faults(
        fail_first=args.fail_first, rate_limit_code=args.rate_limit, rate_limit_on=args.rate_limit_on,
        report_failed=args.report_failed, hold_report=args.hold_report, oversized=args.oversized,
        oversized_bytes=args.oversized_bytes, redirect=args.redirect,
        redirect_status=args.redirect_status, redirect_to=args.redirect_to,
        unsafe_report_url=args.unsafe_report_url, slow_handshake=args.slow_handshake,
        slow_answer=args.slow_answer)
    return Config(host=args.host, port=args.port, tls_cert=args.tls_cert, tls_key=args.tls_key,
                  public_url=args.public_url, max_body=args.max_body,
                  poll_interval_ms=args.poll_interval_ms, session_ttl=args.session_ttl,
                  quiet=args.quiet, keep_uploads=args.keep_uploads, faults=faults)


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    try:
        server = Server(config_from(args))
    except (OSError, ValueError) as error:
        print(f"server.py: cannot start: {error}", file=sys.stderr)
        return 1
    stop = threading.Event()
    for signum in (signal.SIGTERM, signal.SIGINT):
        signal.signal(signum, lambda *_: stop.set())
    worker = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True)
    worker.start()
    print(f"listening on {server.listen_url}", flush=True)
    while not stop.wait(0.5):
        pass
    server.shutdown()
    server.server_close()
    return 0
