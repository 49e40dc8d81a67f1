"""Command line: checks the settings and the database, binds the port and
runs the service under gunicorn."""

import argparse
import json
import logging
import os
import resource
import select
import shutil
import socket
import sys
import tempfile
import threading
import time
from datetime import datetime, timezone

from .config import ENDPOINTS, UNSAFE_URLS, Config, Faults
from . import storage

DEFAULT_DATA = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "data")


def parse_args(argv):
    d = Config()
    p = argparse.ArgumentParser(prog="server.py", description="Reference diagnostic service.")
    p.add_argument("--host", default="127.0.0.1", help="address to listen on (default 127.0.0.1)")
    p.add_argument("--port", type=int, default=8000, help="port; 0 picks a free one (default 8000)")
    p.add_argument("--tls-cert", default="", help="PEM certificate chain: serve HTTPS")
    p.add_argument("--tls-key", default="", help="PEM private key for --tls-cert")
    p.add_argument("--public-url", default="", help="base of report addresses (default: from the request)")
    p.add_argument("--data", default=DEFAULT_DATA, metavar="DIR",
                   help="folder of the SQLite database (default service/data)")
    p.add_argument("--database", default="", metavar="URL",
                   help="postgresql://... shared by several instances, or sqlite:PATH (default: SQLite in --data)")
    num = {"max-body": ("max_body", int), "poll-interval-ms": ("poll_interval_ms", int),
           "session-ttl": ("session_ttl", float), "report-days": ("report_days", float),
           "forget-days": ("forget_days", float), "address-sessions": ("address_sessions", int),
           "address-window": ("address_window", float), "open-sessions": ("open_sessions", int),
           "upload-memory": ("upload_memory", int), "upload-wait": ("upload_wait", float),
           "request-timeout": ("request_timeout", float), "keepalive": ("keepalive", float),
           "max-connections": ("max_connections", int), "backlog": ("backlog", int),
           "workers": ("workers", int), "threads": ("threads", int),
           "graceful-timeout": ("graceful_timeout", float), "sweep-interval": ("sweep_interval", float),
           "keep-uploads-days": ("keep_uploads_days", float), "db-connections": ("db_connections", int)}
    for flag, (name, kind) in num.items():
        p.add_argument("--" + flag, dest=name, type=kind, default=getattr(d, name),
                       help="default %(default)s (see service/README.md)")
    p.add_argument("--forwarded-allow", default=d.forwarded_allow, metavar="NETS",
                   help="proxies whose X-Forwarded-For/-Proto/-Host are believed (default %(default)s)")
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
    for name in ("fail_first", "max_body", "oversized_bytes", "address_sessions", "open_sessions",
                 "upload_memory", "upload_wait"):
        if getattr(args, name) < 0:
            p.error(f"--{name.replace('_', '-')} must not be negative")
    if min(args.slow_handshake, args.slow_answer) < 0:
        p.error("--slow-handshake and --slow-answer must not be negative")
    if args.hold_report < 0 or args.session_ttl <= 0:
        p.error("--hold-report must not be negative and --session-ttl must be positive")
    for name in ("report_days", "forget_days", "address_window", "request_timeout", "keepalive",
                 "graceful_timeout", "sweep_interval", "keep_uploads_days"):
        if getattr(args, name) <= 0:
            p.error(f"--{name.replace('_', '-')} must be positive")
    for name in ("max_connections", "backlog", "workers", "threads", "db_connections"):
        if getattr(args, name) < 1:
            p.error(f"--{name.replace('_', '-')} must be at least 1")
    return args


def config_from(args):
    faults = Faults(
        fail_first=args.fail_first, rate_limit_code=args.rate_limit, rate_limit_on=args.rate_limit_on,
        report_failed=args.report_failed, hold_report=args.hold_report, oversized=args.oversized,
        oversized_bytes=args.oversized_bytes, redirect=args.redirect,
        redirect_status=args.redirect_status, redirect_to=args.redirect_to,
        unsafe_report_url=args.unsafe_report_url, slow_handshake=args.slow_handshake,
        slow_answer=args.slow_answer)
    names = ("host", "port", "tls_cert", "tls_key", "public_url", "max_body", "poll_interval_ms", "session_ttl",
             "report_days", "forget_days", "address_sessions", "address_window", "open_sessions",
             "upload_memory", "upload_wait", "request_timeout", "keepalive", "max_connections", "backlog",
             "workers", "threads", "graceful_timeout", "database", "db_connections", "forwarded_allow", "sweep_interval",
             "quiet", "keep_uploads", "keep_uploads_days")
    config = Config(faults=faults, **{n: getattr(args, n) for n in names})
    config.data_dir = args.data
    if faults != Faults():
        # Fault switches count requests (--fail-first) in one process.
        config.workers = 1
    return config


class JsonFormatter(logging.Formatter):
    """gunicorn's own messages as JSON lines, like the request log."""

    def format(self, record):
        entry = {"time": datetime.fromtimestamp(record.created, timezone.utc).isoformat(timespec="milliseconds"),
                 "event": "server", "level": record.levelname.lower(), "message": record.getMessage()}
        if record.exc_info:
            entry["error"] = self.formatException(record.exc_info)[-2000:]
        return json.dumps(entry, ensure_ascii=False)


def listen(config):
    """The listening socket, bound here so that a busy port fails at once
    with a clear message; gunicorn takes it over by its descriptor."""
    family = socket.AF_INET6 if ":" in config.host else socket.AF_INET
    sock = socket.socket(family, socket.SOCK_STREAM)
    try:
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        sock.bind((config.host, config.port))
        sock.listen(config.backlog)
    except OSError:
        sock.close()
        raise
    return sock


def listen_url(config, sock):
    host, port = sock.getsockname()[:2]
    if host in ("0.0.0.0", ""):
        host = "127.0.0.1"
    elif host == "::":
        host = "::1"
    if ":" in host:
        host = f"[{host}]"
    return f"{'https' if config.tls else 'http'}://{host}:{port}"


def raise_file_limit():
    # Every open connection is a descriptor; the usual soft limit of 1024
    # would cap the service well below its connection limit.
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft != resource.RLIM_INFINITY and (hard == resource.RLIM_INFINITY or soft < hard):
        try:
            resource.setrlimit(resource.RLIMIT_NOFILE, (hard if hard != resource.RLIM_INFINITY else 65536, hard))
        except (ValueError, OSError):
            pass


def gunicorn_settings(config, fd, url):
    level = "CRITICAL" if config.quiet else "WARNING"
    # The listening line means every worker is serving: each tells the
    # arbiter through this pipe once it has loaded the application.
    booted, boot_note = os.pipe()
    os.set_blocking(boot_note, False)

    def when_ready(_server):
        def announce():
            seen, deadline = 0, time.monotonic() + 60
            while seen < config.workers and time.monotonic() < deadline:
                if select.select([booted], [], [], max(0.0, deadline - time.monotonic()))[0]:
                    seen += len(os.read(booted, 64))
            print(f"listening on {url}", flush=True)
        threading.Thread(target=announce, daemon=True).start()

    def post_worker_init(_worker):
        try:
            os.write(boot_note, b".")
        except OSError:
            pass

    def child_exit(_server, worker):
        if os.environ.get("PROMETHEUS_MULTIPROC_DIR"):
            from prometheus_client import multiprocess
            multiprocess.mark_process_dead(worker.pid)

    return {
        "bind": [f"fd://{fd}"],
        "worker_class": "vadrelo_service.worker.Worker",
        "workers": config.workers,
        "threads": config.threads,
        "worker_connections": config.max_connections,
        "backlog": config.backlog,
        "keepalive": max(1, int(config.keepalive)),
        "graceful_timeout": max(1, int(config.graceful_timeout)),
        "timeout": max(30, int(config.request_timeout) + 10),
        "limit_request_line": 8190,
        "forwarded_allow_ips": config.forwarded_allow,
        "proc_name": "vadrelo-service",
        "when_ready": when_ready,
        "post_worker_init": post_worker_init,
        "child_exit": child_exit,
        "accesslog": None,
        "errorlog": "-",
        "loglevel": level.lower(),
        "logconfig_dict": {
            "version": 1, "disable_existing_loggers": False,
            "formatters": {"json": {"()": "vadrelo_service.cli.JsonFormatter"}},
            "handlers": {"stderr": {"class": "logging.StreamHandler", "formatter": "json",
                                    "stream": "ext://sys.stderr"}},
            "loggers": {"gunicorn.error": {"level": level, "handlers": ["stderr"], "propagate": False},
                        "gunicorn.access": {"level": "CRITICAL", "handlers": [], "propagate": False}},
            "root": {"level": level, "handlers": ["stderr"]},
        },
    }


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    config = config_from(args)
    try:
        if config.keep_uploads:
            os.makedirs(config.keep_uploads, exist_ok=True)
        db = storage.Database(config.database, config.data_dir)
        db.migrate()
        db.close()
        sock = listen(config)
    except (OSError, ValueError, storage.Unavailable) as error:
        print(f"server.py: cannot start: {error}", file=sys.stderr)
        return 1
    raise_file_limit()
    url = listen_url(config, sock)
    config.listen_host = url.split("://", 1)[1]
    fd = sock.detach()
    metrics_dir = None
    if config.workers > 1:
        metrics_dir = tempfile.mkdtemp(prefix="vadrelo-metrics-")
        os.environ["PROMETHEUS_MULTIPROC_DIR"] = metrics_dir
    else:
        os.environ.pop("PROMETHEUS_MULTIPROC_DIR", None)

    from gunicorn.app.base import BaseApplication
    from .app import App
    from .worker import Worker

    Worker.service = config

    class Service(BaseApplication):
        def load_config(self):
            for name, value in gunicorn_settings(config, fd, url).items():
                self.cfg.set(name, value)

        def load(self):
            return App(config)

    arbiter = os.getpid()
    try:
        Service().run()
    finally:
        # Workers leave through here too (gunicorn forks inside run()); only
        # the arbiter, the last to go, removes the folder.
        if metrics_dir and os.getpid() == arbiter:
            shutil.rmtree(metrics_dir, True)
    return 0
