"""HTTP handler: the three API endpoints and the report page."""

import hmac
import json
import os
import re
import sys
import time
import traceback
from http import HTTPStatus
from http.server import BaseHTTPRequestHandler
from urllib.parse import urlsplit

from . import page, sessions
from .bodies import Body, BodyError, inflate, parse_json_object
from .report import build_report

API_ROUTE = re.compile(r"^/api/v1/sessions(?:/([A-Za-z0-9-]{1,32})/(diagnostics|report))?$")
PAGE_ROUTE = re.compile(r"^/reports/([A-Za-z0-9-]{1,32})/([A-Za-z0-9_-]{1,64})$")
METHODS = {"sessions": "POST", "diagnostics": "POST", "report": "GET"}
JSON_TYPE = "application/json"


class ApiError(Exception):
    def __init__(self, status, code, message, headers=()):
        super().__init__(message)
        self.status, self.code, self.message, self.headers = status, code, message, tuple(headers)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def version_string(self):
        return "vadrelo-reference-service"

    def setup(self):
        self.timeout = self.server.config.socket_timeout
        super().setup()

    def log_message(self, format, *args):
        if not self.server.config.quiet:
            super().log_message(format, *args)

    # -- dispatch ----------------------------------------------------------

    def do_GET(self):
        self._dispatch("GET")

    def do_POST(self):
        self._dispatch("POST")

    def do_PUT(self):
        self._dispatch("PUT")

    def do_DELETE(self):
        self._dispatch("DELETE")

    def do_PATCH(self):
        self._dispatch("PATCH")

    def _dispatch(self, method):
        self._body_left = self._declared_body()
        path = urlsplit(self.path).path
        try:
            if path.startswith("/api/"):
                self._api(method, path)
            elif path.startswith("/reports/"):
                self._report_page(method, path)
            else:
                raise ApiError(404, "not_found", "there is nothing at this address")
        except (ApiError, BodyError) as error:
            self._error(error)
        except OSError:
            raise
        except Exception:  # keep serving; the client gets a plain 500
            traceback.print_exc(file=sys.stderr)
            self._error(ApiError(500, "internal", "the service failed on this request"))

    def _api(self, method, path):
        faults = self.server.config.faults
        if faults.slow_answer:
            time.sleep(faults.slow_answer)
        if self.server.take_failure():
            raise ApiError(503, "unavailable", "the service is temporarily unavailable",
                           [("Retry-After", "2")])
        match = API_ROUTE.match(path)
        if match is None:
            raise ApiError(404, "not_found", "there is nothing at this address")
        code, endpoint = match.group(1), match.group(2) or "sessions"
        if method != METHODS[endpoint]:
            raise ApiError(405, "method_not_allowed", f"use {METHODS[endpoint]} here",
                           [("Allow", METHODS[endpoint])])
        if faults.rate_limit_code and faults.rate_limit_on == endpoint:
            raise ApiError(429, faults.rate_limit_code, _rate_message(faults.rate_limit_code),
                           [("Retry-After", "3600")])
        if faults.redirect == endpoint:
            location = faults.redirect_to or self.server.base_url + "/api/v1/moved"
            raise ApiError(faults.redirect_status, "moved", "the resource has moved",
                           [("Location", location)])
        if endpoint == "sessions":
            self._create_session()
        elif endpoint == "diagnostics":
            self._upload(code)
        else:
            self._poll(code)

    # -- endpoints ---------------------------------------------------------

    def _create_session(self):
        config = self.server.config
        body = parse_json_object(self._body(config.max_session_body, gzip_only=False))
        agent = body.get("agent")
        fields = (body.get("locale"), body.get("os_family"))
        if not isinstance(agent, dict) or not all(isinstance(v, str) for v in fields) or \
                not all(isinstance(agent.get(k), str) for k in ("build", "version")):
            raise ApiError(400, "bad_request",
                           "expected agent.build, agent.version, locale and os_family as texts")
        locale = "sk" if body["locale"].strip().lower().startswith("sk") else "cs"
        session = self.server.store.create(locale)
        answer = {
            "session_code": session.code,
            "token": session.token,
            "report_url": self.server.report_url(session),
            "poll_interval_ms": config.poll_interval_ms,
        }
        self._json(201, self._pad(answer, "sessions"))

    def _upload(self, code):
        session = self._session(code)
        with session.lock:
            if session.uploaded_at is not None:
                raise ApiError(409, "already_uploaded", "the diagnostics of this session were already received")
        raw = self._body(self.server.config.max_body, gzip_only=True)
        document = parse_json_object(raw)
        if self.server.config.keep_uploads:
            with open(os.path.join(self.server.config.keep_uploads, code + ".json"), "wb") as f:
                f.write(raw)
        report, failed = None, self.server.config.faults.report_failed
        try:
            report = build_report(document, session.locale)
        except Exception:  # a rule tripping over odd input fails the report, not the service
            traceback.print_exc(file=sys.stderr)
            failed = True
        with session.lock:
            if session.uploaded_at is not None:
                raise ApiError(409, "already_uploaded", "the diagnostics of this session were already received")
            session.report, session.failed = report, failed
            session.uploaded_at = time.monotonic()
        self._json(202, self._pad({"status": sessions.PROCESSING}, "diagnostics"))

    def _poll(self, code):
        session = self._session(code)
        status = sessions.state(session, self.server.config.faults.hold_report)
        answer = {"status": status}
        if status == sessions.READY:
            answer["report"] = session.report
        self._json(200, self._pad(answer, "report"))

    def _report_page(self, method, path):
        if method != "GET":
            raise ApiError(405, "method_not_allowed", "use GET here", [("Allow", "GET")])
        match = PAGE_ROUTE.match(path)
        session = self.server.store.get(match.group(1)) if match else None
        if not isinstance(session, sessions.Session) or \
                not hmac.compare_digest(session.view_key.encode(), match.group(2).encode()):
            self._html(404, page.render_state("missing", "cs"))
            return
        status = sessions.peek(session, self.server.config.faults.hold_report)
        if status == sessions.READY:
            self._html(200, page.render_report(session.report, session.locale))
        else:
            self._html(200, page.render_state(status, session.locale))

    # -- helpers -----------------------------------------------------------

    def _session(self, code):
        scheme, _, token = self.headers.get("Authorization", "").partition(" ")
        token = token.strip()
        if scheme.lower() != "bearer" or not token:
            raise ApiError(401, "unauthorized", "a bearer token is required",
                           [("WWW-Authenticate", "Bearer")])
        session = self.server.store.get(code)
        if session is None:
            raise ApiError(404, "session_not_found", "there is no such session")
        if session == "expired":
            raise ApiError(410, "session_expired", "the session has expired")
        if not session.token_matches(token):
            raise ApiError(401, "unauthorized", "the token does not belong to this session",
                           [("WWW-Authenticate", "Bearer")])
        return session

    def _body(self, limit, gzip_only):
        if self.headers.get("Transfer-Encoding"):
            raise ApiError(411, "length_required", "send the body with a Content-Length")
        raw_length = self.headers.get("Content-Length")
        if raw_length is None:
            raise ApiError(411, "length_required", "send the body with a Content-Length")
        if not raw_length.strip().isdigit():
            raise ApiError(400, "bad_request", "the Content-Length is not a number")
        length = int(raw_length)
        media = self.headers.get("Content-Type", "").split(";", 1)[0].strip().lower()
        if media != JSON_TYPE:
            raise ApiError(415, "unsupported_media_type", "the body must be application/json")
        encoding = self.headers.get("Content-Encoding", "identity").strip().lower()
        if encoding not in ("gzip", "identity") or (gzip_only and encoding != "gzip"):
            raise ApiError(415, "unsupported_encoding",
                           "the body must be gzip-compressed" if gzip_only else "unsupported Content-Encoding")
        if length > limit:
            raise BodyError(413, "payload_too_large", f"the body is larger than {limit} bytes")
        body = self._body_left if isinstance(self._body_left, Body) else Body(self.rfile, length)
        self._body_left = None
        try:
            data = inflate(body.chunks(), limit) if encoding == "gzip" else b"".join(body.chunks())
        finally:
            self._body_left = body
        return data

    def _declared_body(self):
        """The unread body of this request: None when there is none, False
        when its size is unknown or too large to be worth draining."""
        if self.headers.get("Transfer-Encoding"):
            return False
        raw = self.headers.get("Content-Length")
        if raw is None or raw.strip() == "0":
            return None
        if not raw.strip().isdigit() or int(raw) > self.server.config.max_body:
            return False
        return Body(self.rfile, int(raw))

    def _pad(self, answer, endpoint):
        faults = self.server.config.faults
        if faults.oversized == endpoint:
            answer = dict(answer, padding="x" * faults.oversized_bytes)
        return answer

    def _error(self, error):
        # Read what is left of a bounded body: closing with unread data makes the
        # kernel reset the connection, and the client may lose this answer.
        if isinstance(self._body_left, Body):
            try:
                self._body_left.drain()
            except BodyError:
                self.close_connection = True
        elif self._body_left is False:
            self.close_connection = True
        body = {"error": {"code": error.code, "message": error.message}}
        self._json(error.status, body, getattr(error, "headers", ()))

    def _json(self, status, value, headers=()):
        self._send(status, json.dumps(value, ensure_ascii=False).encode("utf-8"),
                   "application/json; charset=utf-8", headers)

    def _html(self, status, text):
        self._send(status, text.encode("utf-8"), "text/html; charset=utf-8",
                   [("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'"),
                    ("Referrer-Policy", "no-referrer")])

    def _send(self, status, body, content_type, headers):
        self.send_response(status, _reason(status))
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.send_header("X-Content-Type-Options", "nosniff")
        if self.close_connection:
            self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)


def _reason(status):
    try:
        return HTTPStatus(status).phrase
    except ValueError:
        return ""


def _rate_message(code):
    if code == "machine_limit":
        return "this computer has reached its limit of checks for today"
    return "too many requests, try again later"
