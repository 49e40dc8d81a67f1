"""The threaded HTTP(S) server holding the sessions and fault counters."""

import socket
import socketserver
import ssl
import sys
import threading
import time
from http.server import ThreadingHTTPServer

from .config import UNSAFE_URLS
from .handler import Handler
from .sessions import Store


def tls_context(cert, key):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.load_cert_chain(cert, key)
    return context


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, config):
        self.config = config
        self.store = Store(config.session_ttl, config.max_sessions)
        self.address_family = socket.AF_INET6 if ":" in config.host else socket.AF_INET
        self._tls = tls_context(config.tls_cert, config.tls_key) if config.tls else None
        self._failures_left = config.faults.fail_first
        self._failures_lock = threading.Lock()
        self._slots = threading.BoundedSemaphore(config.max_connections)
        super().__init__((config.host, config.port), Handler)

    def process_request(self, request, client_address):
        # One thread per connection, but not without bound.
        if not self._slots.acquire(blocking=False):
            self.shutdown_request(request)
            return
        try:
            super().process_request(request, client_address)
        except BaseException:
            self._slots.release()
            raise

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self._slots.release()

    def server_bind(self):
        # HTTPServer.server_bind asks DNS for the host's name; not needed here.
        socketserver.TCPServer.server_bind(self)
        self.server_name, self.server_port = self.server_address[0], self.server_address[1]

    def finish_request(self, request, client_address):
        """Runs on the connection's own thread, so a slow TLS handshake holds
        up only that connection."""
        if self._tls is None:
            super().finish_request(request, client_address)
            return
        request.settimeout(self.config.socket_timeout)
        if self.config.faults.slow_handshake:
            time.sleep(self.config.faults.slow_handshake)
        try:
            conn = self._tls.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError) as error:
            if not self.config.quiet:
                print(f"TLS handshake with {client_address[0]} failed: {error}", file=sys.stderr)
            return
        try:
            self.RequestHandlerClass(conn, client_address, self)
        finally:
            conn.close()

    @property
    def scheme(self):
        return "https" if self._tls else "http"

    @property
    def base_url(self):
        """Where report pages are found by the user's browser."""
        return self.config.public_url.rstrip("/") if self.config.public_url else self.listen_url

    @property
    def listen_url(self):
        host = self.server_address[0]
        if host in ("0.0.0.0", ""):
            host = "127.0.0.1"
        elif host == "::":
            host = "::1"
        if ":" in host:
            host = f"[{host}]"
        return f"{self.scheme}://{host}:{self.server_address[1]}"

    def take_failure(self):
        """True for the first fail_first API requests."""
        with self._failures_lock:
            if self._failures_left > 0:
                self._failures_left -= 1
                return True
            return False

    def report_url(self, session):
        good = f"{self.base_url}/reports/{session.code}/{session.view_key}"
        kind = self.config.faults.unsafe_report_url
        if not kind:
            return good
        assert kind in UNSAFE_URLS
        rest = good.split("://", 1)[1]
        return {
            "space": good + " x",
            "script": "javascript:alert(document.cookie)",
            "userinfo": f"{self.scheme}://user:secret@{rest}",
            "http": "http://" + rest,
            "quote": good + '"><script>alert(1)</script>',
            "long": good + "/" + "a" * 2100,
        }[kind]
