"""The service as a WSGI application: the three API endpoints, the report
page, the upload page for a saved document, health, readiness and metrics."""

import ctypes
import gc
import ipaddress
import json
import os
import re
import sys
import threading
import time
import traceback
from datetime import datetime, timezone
from http import HTTPStatus
from urllib.parse import parse_qs

from prometheus_client import CONTENT_TYPE_LATEST, CollectorRegistry, Counter, Gauge, Histogram, generate_latest
from prometheus_client import multiprocess

from . import page, storage
from .bodies import Body, BodyError, inflate, parse_json_object
from .config import UNSAFE_URLS
from .report import build_report

API_ROUTE = re.compile(r"^/api/v1/sessions(?:/([A-Za-z0-9-]{1,32})/(diagnostics|report))?$")
PAGE_ROUTE = re.compile(r"^/reports/([A-Za-z0-9-]{1,32})/([A-Za-z0-9_-]{1,64})$")
HOST = re.compile(r"^[A-Za-z0-9.-]{1,253}(:[0-9]{1,5})?$|^\[[0-9A-Fa-f:.]{2,45}\](:[0-9]{1,5})?$")
METHODS = {"sessions": "POST", "diagnostics": "POST", "report": "GET"}
JSON_TYPE = "application/json"
PAGE_POLICY = "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'"
# Parsing a document into Python objects takes several times its size; that
# much of the upload budget is held while a report is built.
PARSE_FACTOR = 8
MULTIPART_SLACK = 64 * 1024


class ApiError(Exception):
    def __init__(self, status, code, message, headers=()):
        super().__init__(message)
        self.status, self.code, self.message, self.headers = status, code, message, tuple(headers)


def unavailable(retry_after=5):
    return ApiError(503, "unavailable", "the service is temporarily unavailable",
                    [("Retry-After", str(retry_after))])


class Budget:
    """Memory for upload bodies, shared by all requests of this process.
    Uploads grow their share as they inflate. The oldest upload in progress
    never waits, so one always moves on and, alone, any document within the
    size limit fits; the others wait for room a while and then get 503."""

    def __init__(self, limit, wait):
        self.limit, self.wait, self.used = limit, wait, 0
        self._cond = threading.Condition()
        self._active = []   # allowances in the order they first took memory

    def take(self, n, who):
        deadline = time.monotonic() + self.wait
        with self._cond:
            if who not in self._active:
                self._active.append(who)
            while self._active[0] is not who and self.used + n > self.limit:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise BodyError(503, "unavailable", "the service is busy with other uploads, try again")
                self._cond.wait(left)
            self.used += n
            who.held += n

    def leave(self, who):
        with self._cond:
            self.used -= who.held
            who.held = 0
            if who in self._active:
                self._active.remove(who)
            self._cond.notify_all()


class Allowance:
    """One request's share of the budget, returned in one piece."""

    def __init__(self, budget):
        self.budget, self.held = budget, 0

    def take(self, n):
        if n > 0:
            self.budget.take(n, self)

    def close(self):
        self.budget.leave(self)


class Metrics:
    def __init__(self):
        r = self.registry = CollectorRegistry()
        self.requests = Counter("vadrelo_requests", "HTTP requests answered", ["route", "status"], registry=r)
        self.seconds = Histogram("vadrelo_request_seconds", "time to answer a request", ["route"], registry=r,
                                 buckets=(.005, .01, .025, .05, .1, .25, .5, 1, 2.5, 5, 10, 30, 60))
        self.sessions = Counter("vadrelo_sessions_created", "sessions created", ["via"], registry=r)
        self.reports = Counter("vadrelo_reports", "reports written", ["result"], registry=r)
        self.refused = Counter("vadrelo_refused", "requests refused at a limit", ["reason"], registry=r)
        self.db_errors = Counter("vadrelo_database_errors", "requests failed for the database", registry=r)
        self.upload_memory = Gauge("vadrelo_upload_memory_bytes", "upload budget in use", registry=r,
                                   multiprocess_mode="livesum")
        self.in_flight = Gauge("vadrelo_requests_in_flight", "requests being answered", registry=r,
                               multiprocess_mode="livesum")

    def exposition(self):
        """With several workers each writes its values to files in
        PROMETHEUS_MULTIPROC_DIR (set by the command line), summed here."""
        if os.environ.get("PROMETHEUS_MULTIPROC_DIR"):
            registry = CollectorRegistry()
            multiprocess.MultiProcessCollector(registry)
            return generate_latest(registry)
        return generate_latest(self.registry)


def _malloc_trim():
    try:
        libc = ctypes.CDLL("libc.so.6")
        return libc.malloc_trim
    except (OSError, AttributeError):
        return None


MALLOC_TRIM = _malloc_trim()


class Request:
    def __init__(self, environ):
        self.environ = environ
        self.method = environ.get("REQUEST_METHOD", "GET").upper()
        self.path = environ.get("PATH_INFO", "") or "/"
        self.route, self.code = "other", ""
        self.close = False

    def header(self, name, default=None):
        key = name.upper().replace("-", "_")
        if key in ("CONTENT_TYPE", "CONTENT_LENGTH"):
            return self.environ.get(key, default)
        return self.environ.get("HTTP_" + key, default)


class App:
    def __init__(self, config, db=None, log=None):
        self.config = config
        limits = storage.Limits(
            session_ttl=config.session_ttl, report_ttl=config.report_days * 86400.0,
            forget_after=config.forget_days * 86400.0, address_sessions=config.address_sessions,
            address_window=config.address_window, open_sessions=config.open_sessions)
        self.db = db or storage.Database(config.database, config.data_dir, limits,
                                         connections=config.db_connections)
        self.budget = Budget(config.upload_memory // max(1, config.workers), config.upload_wait)
        self.metrics = Metrics()
        self.log = log or sys.stderr
        self._log_lock = threading.Lock()
        self._failures_left = config.faults.fail_first
        self._failures_lock = threading.Lock()
        self._trusted = [ipaddress.ip_network(n.strip(), strict=False)
                         for n in config.forwarded_allow.split(",") if n.strip()]
        self._sweeper = None
        self._sweeper_lock = threading.Lock()
        self.stopping = threading.Event()

    # -- WSGI --------------------------------------------------------------

    def __call__(self, environ, start_response):
        self._start_sweeper()
        req = Request(environ)
        started = time.monotonic()
        self.metrics.in_flight.inc()
        try:
            status, headers, body = self._answer(req)
        finally:
            self.metrics.in_flight.dec()
        if req.close:
            # The rest of the body is not worth reading: gunicorn then closes
            # the connection after the answer.
            owner = getattr(start_response, "__self__", None)
            if owner is not None and hasattr(owner, "force_close"):
                owner.force_close()
        headers = list(headers) + [("Content-Length", str(len(body)))]
        start_response(f"{status} {_reason(status)}", headers)
        elapsed = time.monotonic() - started
        self.metrics.requests.labels(req.route, str(status)).inc()
        self.metrics.seconds.labels(req.route).observe(elapsed)
        self._log_request(req, status, elapsed)
        return [body]

    def _answer(self, req):
        req.body_left = self._declared_body(req)
        try:
            if req.path.startswith("/api/"):
                return self._api(req)
            if req.path.startswith("/reports/"):
                return self._report_page(req)
            if req.path == "/upload":
                return self._upload_page(req)
            if req.path in ("/healthz", "/readyz", "/metrics"):
                return self._ops(req)
            raise ApiError(404, "not_found", "there is nothing at this address")
        except (ApiError, BodyError) as error:
            return self._error(req, error)
        except storage.Unavailable as error:
            self.metrics.db_errors.inc()
            self._log_event("database_unavailable", error=str(error)[:300])
            return self._error(req, unavailable())
        except Exception:  # keep serving; the client gets a plain 500
            traceback.print_exc(file=sys.stderr)
            return self._error(req, ApiError(500, "internal", "the service failed on this request"))

    # -- API ---------------------------------------------------------------

    def _api(self, req):
        faults = self.config.faults
        req.route = "api"
        if faults.slow_answer:
            time.sleep(faults.slow_answer)
        if self._take_failure():
            raise ApiError(503, "unavailable", "the service is temporarily unavailable", [("Retry-After", "2")])
        match = API_ROUTE.match(req.path)
        if match is None:
            raise ApiError(404, "not_found", "there is nothing at this address")
        code, endpoint = match.group(1), match.group(2) or "sessions"
        req.route, req.code = endpoint, code or ""
        if req.method != METHODS[endpoint]:
            raise ApiError(405, "method_not_allowed", f"use {METHODS[endpoint]} here",
                           [("Allow", METHODS[endpoint])])
        if faults.rate_limit_code and faults.rate_limit_on == endpoint:
            raise ApiError(429, faults.rate_limit_code, _rate_message(faults.rate_limit_code),
                           [("Retry-After", "3600")])
        if faults.redirect == endpoint:
            location = faults.redirect_to or self._base_url(req) + "/api/v1/moved"
            raise ApiError(faults.redirect_status, "moved", "the resource has moved", [("Location", location)])
        if endpoint == "sessions":
            return self._create_session(req)
        if endpoint == "diagnostics":
            return self._upload(req, code)
        return self._poll(req, code)

    def _create_session(self, req):
        config = self.config
        body = parse_json_object(self._body(req, config.max_session_body, gzip_only=False))
        agent = body.get("agent")
        fields = (body.get("locale"), body.get("os_family"))
        if not isinstance(agent, dict) or not all(isinstance(v, str) for v in fields) or \
                not all(isinstance(agent.get(k), str) for k in ("build", "version")):
            raise ApiError(400, "bad_request", "expected agent.build, agent.version, locale and os_family as texts")
        locale = "sk" if body["locale"].strip().lower().startswith("sk") else "cs"
        session, token, key = self._new_session(req, locale, "api")
        req.code = session.code
        answer = {
            "session_code": session.code,
            "token": token,
            "report_url": self._report_url(req, session, key),
            "poll_interval_ms": config.poll_interval_ms,
        }
        return self._json(201, self._pad(answer, "sessions"))

    def _new_session(self, req, locale, via):
        try:
            session, token, key = self.db.create(locale, self._client(req))
        except storage.Refused as refused:
            self.metrics.refused.labels(refused.code).inc()
            if refused.status == 429:
                raise ApiError(429, refused.code, "too many new sessions from this address, try again later",
                               [("Retry-After", str(refused.retry_after))]) from None
            raise unavailable(refused.retry_after) from None
        self.metrics.sessions.labels(via).inc()
        return session, token, key

    def _upload(self, req, code):
        session = self._session(req, code)
        if session.uploaded_at is not None:
            raise ApiError(409, "already_uploaded", "the diagnostics of this session were already received")
        allowance = Allowance(self.budget)
        try:
            raw = self._body(req, self.config.max_body, gzip_only=True, allowance=allowance)
            allowance.take(PARSE_FACTOR * len(raw))
            document = parse_json_object(raw)
            received_at = self.db.clock()
            if self.config.keep_uploads:
                with open(os.path.join(self.config.keep_uploads, code + ".json"), "wb") as f:
                    f.write(raw)
            size = len(raw)
            del raw
            self._write_report(session, document, received_at)
            del document
        finally:
            allowance.close()
        self._after_large(size)
        return self._json(202, self._pad({"status": storage.PROCESSING}, "diagnostics"))

    def _write_report(self, session, document, received_at, from_file=False):
        """Builds and stores the report before the upload is answered, so a
        report once acknowledged survives any restart. Ages in the report count
        from received_at, not from the PC's clock; a saved file's own date is
        its age, not a wrong clock (from_file)."""
        report, failed = None, self.config.faults.report_failed
        try:
            received = datetime.fromtimestamp(received_at, timezone.utc)
            report = build_report(document, session.locale, received_at=received, from_file=from_file)
        except Exception:  # a rule tripping over odd input fails the report, not the service
            traceback.print_exc(file=sys.stderr)
            failed = True
        try:
            self.db.store_report(session, report, failed, received_at)
        except storage.AlreadyUploaded:
            raise ApiError(409, "already_uploaded", "the diagnostics of this session were already received") from None
        self.metrics.reports.labels("failed" if failed else "ready").inc()

    def _after_large(self, size):
        # Give the arena of a large document back to the system: several at
        # once would otherwise leave the process at its peak size.
        if size > 1024 * 1024:
            gc.collect()
            if MALLOC_TRIM is not None:
                MALLOC_TRIM(0)

    def _state(self, session, count_poll):
        """The report state. The first poll after an upload always sees
        "processing", so clients meet that state before "ready"."""
        if session.uploaded_at is None:
            return storage.WAITING
        first = count_poll and not session.polled and self.db.mark_polled(session)
        if first or self.db.clock() - session.uploaded_at < self.config.faults.hold_report:
            return storage.PROCESSING
        return storage.READY

    def _poll(self, req, code):
        session = self._session(req, code)
        status = self._state(session, count_poll=True)
        answer = {"status": status}
        if status == storage.READY:
            report, failed = self.db.report(session.code)
            if failed or report is None:
                answer = {"status": storage.FAILED}
            else:
                answer["report"] = report
        return self._json(200, self._pad(answer, "report"))

    # -- pages -------------------------------------------------------------

    def _report_page(self, req):
        req.route = "page"
        if req.method != "GET":
            raise ApiError(405, "method_not_allowed", "use GET here", [("Allow", "GET")])
        match = PAGE_ROUTE.match(req.path)
        req.code = match.group(1) if match else ""
        session = self.db.get(match.group(1)) if match else None
        if session is None or not session.key_matches(match.group(2)):
            return self._html(404, page.render_missing())
        if self.db.expired(session):
            return self._html(410, page.render_state("expired", session.locale))
        status = self._state(session, count_poll=False)
        if status == storage.READY:
            report, failed = self.db.report(session.code)
            if not failed and report is not None:
                return self._html(200, page.render_report(report, session.locale))
            status = storage.FAILED
        return self._html(200, page.render_state(status, session.locale))

    def _upload_page(self, req):
        req.route = "upload"
        if req.method == "GET":
            return self._html(200, page.render_upload(self._page_language(req)))
        if req.method != "POST":
            raise ApiError(405, "method_not_allowed", "use GET or POST here", [("Allow", "GET, POST")])
        language = self._page_language(req)
        allowance = Allowance(self.budget)
        try:
            try:
                fields = self._form(req, allowance)
                language = "sk" if fields.get("locale", b"").strip().lower().startswith(b"sk") else "cs"
                data = fields.get("document", b"")
                if data[:2] == b"\x1f\x8b":
                    data = inflate([data], self.config.max_body, allowance.take)
                elif len(data) > self.config.max_body:
                    raise BodyError(413, "payload_too_large", "the file is too large")
                allowance.take(PARSE_FACTOR * len(data))
                document = parse_json_object(data)
                size = len(data)
                del data, fields
            except BodyError as error:
                problem = {413: "upload.large", 503: "upload.busy"}.get(error.status, "upload.bad")
                headers = [("Retry-After", "5")] if error.status == 503 else []
                return self._html(error.status, page.render_upload(language, problem), headers)
            try:
                session, _, key = self._new_session(req, language, "upload")
            except ApiError as error:
                if error.status not in (429, 503):
                    raise
                return self._html(error.status, page.render_upload(language, "upload.busy"), error.headers)
            req.code = session.code
            received_at = self.db.clock()
            self._write_report(session, document, received_at, from_file=True)
            del document
        finally:
            allowance.close()
        self._after_large(size)
        location = f"/reports/{session.code}/{key}"
        return 303, [("Location", location), ("Content-Type", "text/plain; charset=utf-8"),
                     ("Cache-Control", "no-store"), ("X-Content-Type-Options", "nosniff")], b""

    def _page_language(self, req):
        query = parse_qs(req.environ.get("QUERY_STRING", ""))
        wanted = (query.get("lang") or [""])[0] or req.header("Accept-Language", "")
        return "sk" if wanted.strip().lower().startswith("sk") else "cs"

    def _form(self, req, allowance):
        """The fields of a multipart/form-data body, as bytes. The whole body
        is read under the upload budget; it is at most the upload limit."""
        media, _, params = (req.header("Content-Type", "") or "").partition(";")
        if media.strip().lower() != "multipart/form-data":
            raise BodyError(415, "unsupported_media_type", "send the form as multipart/form-data")
        boundary = ""
        for param in params.split(";"):
            name, _, value = param.strip().partition("=")
            if name.lower() == "boundary":
                boundary = value.strip().strip('"')
        if not 0 < len(boundary) <= 70:
            raise BodyError(400, "bad_request", "the form has no boundary")
        length = self._content_length(req, self.config.max_body + MULTIPART_SLACK)
        body = req.body_left if isinstance(req.body_left, Body) else Body(req.environ["wsgi.input"], length)
        data = bytearray()
        for chunk in body.chunks():
            allowance.take(len(chunk))
            data += chunk
        return parse_multipart(bytes(data), boundary.encode("latin-1"))

    # -- operations --------------------------------------------------------

    def _ops(self, req):
        req.route = req.path.lstrip("/")
        if req.method != "GET":
            raise ApiError(405, "method_not_allowed", "use GET here", [("Allow", "GET")])
        if req.path == "/healthz":
            return 200, [("Content-Type", "text/plain; charset=utf-8"), ("Cache-Control", "no-store")], b"ok\n"
        if req.path == "/readyz":
            if self.stopping.is_set():
                raise unavailable(2)
            self.db.ping()
            return 200, [("Content-Type", "text/plain; charset=utf-8"), ("Cache-Control", "no-store")], b"ready\n"
        self.metrics.upload_memory.set(self.budget.used)
        return 200, [("Content-Type", CONTENT_TYPE_LATEST), ("Cache-Control", "no-store")], \
            self.metrics.exposition()

    # -- helpers -----------------------------------------------------------

    def _session(self, req, code):
        scheme, _, token = (req.header("Authorization", "") or "").partition(" ")
        token = token.strip()
        if scheme.lower() != "bearer" or not token:
            raise ApiError(401, "unauthorized", "a bearer token is required", [("WWW-Authenticate", "Bearer")])
        session = self.db.get(code)
        if session is None:
            raise ApiError(404, "session_not_found", "there is no such session")
        if not session.token_matches(token):
            raise ApiError(401, "unauthorized", "the token does not belong to this session",
                           [("WWW-Authenticate", "Bearer")])
        if self.db.expired(session):
            raise ApiError(410, "session_expired", "the session has expired")
        return session

    def _content_length(self, req, limit):
        if req.header("Transfer-Encoding"):
            raise ApiError(411, "length_required", "send the body with a Content-Length")
        raw_length = req.header("Content-Length")
        if raw_length is None or raw_length == "":
            raise ApiError(411, "length_required", "send the body with a Content-Length")
        if not raw_length.strip().isdigit():
            raise ApiError(400, "bad_request", "the Content-Length is not a number")
        length = int(raw_length)
        if length > limit:
            raise BodyError(413, "payload_too_large", f"the body is larger than {limit} bytes")
        return length

    def _body(self, req, limit, gzip_only, allowance=None):
        if req.header("Transfer-Encoding"):
            raise ApiError(411, "length_required", "send the body with a Content-Length")
        if req.header("Content-Length") in (None, ""):
            raise ApiError(411, "length_required", "send the body with a Content-Length")
        if not req.header("Content-Length").strip().isdigit():
            raise ApiError(400, "bad_request", "the Content-Length is not a number")
        media = (req.header("Content-Type", "") or "").split(";", 1)[0].strip().lower()
        if media != JSON_TYPE:
            raise ApiError(415, "unsupported_media_type", "the body must be application/json")
        encoding = (req.header("Content-Encoding", "identity") or "identity").strip().lower()
        if encoding not in ("gzip", "identity") or (gzip_only and encoding != "gzip"):
            raise ApiError(415, "unsupported_encoding",
                           "the body must be gzip-compressed" if gzip_only else "unsupported Content-Encoding")
        length = self._content_length(req, limit)
        body = req.body_left if isinstance(req.body_left, Body) else Body(req.environ["wsgi.input"], length)
        take = allowance.take if allowance else None
        if encoding == "gzip":
            return inflate(body.chunks(), limit, take)
        data = bytearray()
        for chunk in body.chunks():
            if take:
                take(len(chunk))
            data += chunk
        return bytes(data)

    def _declared_body(self, req):
        """The unread body: None when there is none, False when its size is
        unknown or too large to be worth draining."""
        if req.header("Transfer-Encoding"):
            return False
        raw = req.header("Content-Length")
        if raw in (None, "") or raw.strip() == "0":
            return None
        if not raw.strip().isdigit() or int(raw) > self.config.max_body + MULTIPART_SLACK:
            return False
        return Body(req.environ["wsgi.input"], int(raw))

    def _take_failure(self):
        with self._failures_lock:
            if self._failures_left > 0:
                self._failures_left -= 1
                return True
            return False

    def _pad(self, answer, endpoint):
        faults = self.config.faults
        if faults.oversized == endpoint:
            answer = dict(answer, padding="x" * faults.oversized_bytes)
        return answer

    def _error(self, req, error):
        # Read what is left of a bounded body: closing with unread data makes the
        # kernel reset the connection, and the client may lose this answer.
        if isinstance(req.body_left, Body):
            try:
                req.body_left.drain()
            except BodyError:
                req.close = True
        elif req.body_left is False:
            req.close = True
        if error.status in (429, 503, 413):
            self.metrics.refused.labels(error.code).inc()
        body = {"error": {"code": error.code, "message": error.message}}
        headers = list(getattr(error, "headers", ()))
        if error.status in (429, 503) and not any(name == "Retry-After" for name, _ in headers):
            headers.append(("Retry-After", "5"))
        return self._json(error.status, body, headers)

    def _json(self, status, value, headers=()):
        return status, list(headers) + _common("application/json; charset=utf-8"), \
            json.dumps(value, ensure_ascii=False).encode("utf-8")

    def _html(self, status, text, headers=()):
        return status, list(headers) + _common("text/html; charset=utf-8") + [
            ("Content-Security-Policy", PAGE_POLICY), ("Referrer-Policy", "no-referrer")], text.encode("utf-8")

    # -- addresses ---------------------------------------------------------

    def _peer_trusted(self, req):
        try:
            peer = ipaddress.ip_address(req.environ.get("REMOTE_ADDR", "").split("%")[0])
        except ValueError:
            return False
        return any(peer in net for net in self._trusted)

    def _client(self, req):
        """The address the per-address limit counts: the peer, or behind a
        trusted proxy the last address it put into X-Forwarded-For."""
        peer = req.environ.get("REMOTE_ADDR", "") or "unknown"
        forwarded = req.header("X-Forwarded-For")
        if forwarded and self._peer_trusted(req):
            last = forwarded.split(",")[-1].strip()
            try:
                return str(ipaddress.ip_address(last))
            except ValueError:
                pass
        return peer

    def _base_url(self, req):
        if self.config.public_url:
            return self.config.public_url.rstrip("/")
        scheme = "https" if self.config.tls else "http"
        host = req.header("Host", "") or ""
        if self._peer_trusted(req):
            proto = (req.header("X-Forwarded-Proto", "") or "").strip().lower()
            if proto in ("http", "https"):
                scheme = proto
            host = (req.header("X-Forwarded-Host", "") or "").split(",")[0].strip() or host
        if not HOST.match(host):
            host = self.config.listen_host
        return f"{scheme}://{host}"

    def _report_url(self, req, session, key):
        good = f"{self._base_url(req)}/reports/{session.code}/{key}"
        kind = self.config.faults.unsafe_report_url
        if not kind:
            return good
        assert kind in UNSAFE_URLS
        scheme, rest = good.split("://", 1)
        return {
            "space": good + " x",
            "script": "javascript:alert(document.cookie)",
            "userinfo": f"{scheme}://user:secret@{rest}",
            "http": "http://" + rest,
            "quote": good + '"><script>alert(1)</script>',
            "long": good + "/" + "a" * 2100,
        }[kind]

    # -- logs and housekeeping ---------------------------------------------

    def _log_request(self, req, status, elapsed):
        # Only the route and the session code: never the path of a report
        # page (its key opens the report) nor any header.
        self._log_event("request", method=req.method[:10], route=req.route, code=req.code, status=status,
                        ms=round(elapsed * 1000, 1), client=req.environ.get("REMOTE_ADDR", ""))

    def _log_event(self, event, **fields):
        if self.config.quiet:
            return
        line = json.dumps({"time": datetime.now(timezone.utc).isoformat(timespec="milliseconds"),
                           "event": event, **fields}, ensure_ascii=False)
        with self._log_lock:
            try:
                self.log.write(line + "\n")
                self.log.flush()
            except (OSError, ValueError):
                pass

    def _start_sweeper(self):
        if self._sweeper is not None:
            return
        with self._sweeper_lock:
            if self._sweeper is None:
                self._sweeper = threading.Thread(target=self._sweep_loop, name="sweeper", daemon=True)
                self._sweeper.start()

    def _sweep_loop(self):
        while not self.stopping.wait(self.config.sweep_interval):
            self.sweep()

    def sweep(self):
        try:
            gone = self.db.sweep()
            if gone:
                self._log_event("swept", rows=gone)
        except storage.Unavailable as error:
            self._log_event("database_unavailable", error=str(error)[:300])
        folder = self.config.keep_uploads
        if folder:
            cutoff = time.time() - self.config.keep_uploads_days * 86400.0
            try:
                for entry in os.scandir(folder):
                    if entry.name.endswith(".json") and entry.stat().st_mtime < cutoff:
                        os.unlink(entry.path)
            except OSError:
                pass


def _common(content_type):
    return [("Content-Type", content_type), ("Cache-Control", "no-store"), ("X-Content-Type-Options", "nosniff")]


def parse_multipart(data, boundary):
    """Form fields by name (the first of each name). Bad framing is a
    BodyError, never an exception of another kind."""
    fields = {}
    delimiter = b"--" + boundary
    parts = data.split(delimiter)
    if len(parts) < 3 or not parts[-1].startswith(b"--"):
        raise BodyError(400, "bad_request", "the form is not complete")
    for part in parts[1:-1]:
        if not part.startswith(b"\r\n") or not part.endswith(b"\r\n"):
            raise BodyError(400, "bad_request", "the form is not well framed")
        head, sep, content = part[2:-2].partition(b"\r\n\r\n")
        if not sep:
            raise BodyError(400, "bad_request", "a form part has no headers")
        name = None
        for line in head.split(b"\r\n"):
            key, _, value = line.partition(b":")
            if key.strip().lower() == b"content-disposition":
                m = re.search(rb'(?:^|;)\s*name="([^"]*)"', value)
                name = m.group(1).decode("latin-1") if m else None
        if name and name not in fields:
            fields[name] = content
    return fields


def _reason(status):
    try:
        return HTTPStatus(status).phrase
    except ValueError:
        return ""


def _rate_message(code):
    if code == "machine_limit":
        return "this computer has reached its limit of checks for today"
    return "too many requests, try again later"
