"""gunicorn's threaded worker with a time limit on each whole request.

gunicorn's own timeout only watches that a worker is alive; a client that
sends one byte every few seconds would hold a thread for as long as it
likes. Here a watchdog shuts the connection down once a request (TLS
handshake, headers, body and answer together) has taken longer than the
limit; the thread then sees the end of the connection and is free again.
The TLS handshake also moves off the worker's main loop onto the request's
thread, so a slow handshake holds up only its own connection."""

import errno
import os
import selectors
import signal
import socket
import ssl
import threading
import time
from concurrent import futures
from functools import partial

from gunicorn.workers.gthread import TConn, ThreadWorker


def tls_context(cert, key):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.load_cert_chain(cert, key)
    return context


class Worker(ThreadWorker):
    service = None   # the service's Config, set by the command line before gunicorn starts

    def init_process(self):
        # Until gunicorn installs the worker's handlers, the arbiter's copies
        # would swallow a stop that comes while this worker is still starting.
        for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGQUIT):
            signal.signal(signum, signal.SIG_DFL)
        config = self.service
        self._limit = config.request_timeout
        self._tls = tls_context(config.tls_cert, config.tls_key) if config.tls else None
        self._slow_handshake = config.faults.slow_handshake
        self._watched = {}   # id -> (deadline, duplicate of the connection's descriptor)
        self._watch_lock = threading.Lock()
        threading.Thread(target=self._watchdog, name="deadlines", daemon=True).start()
        super().init_process()

    def accept(self, server, listener):
        """A new connection waits in the poller, like an idle kept-alive one,
        until it sends something: idle connections hold no thread, and a
        stop does not wait for them."""
        try:
            sock, client = listener.accept()
        except EnvironmentError as e:
            if e.errno not in (errno.EAGAIN, errno.ECONNABORTED, errno.EWOULDBLOCK):
                raise
            return
        conn = TConn(self.cfg, sock, client, server)
        self.nr_conns += 1
        conn.set_timeout()
        with self._lock:
            self._keep.append(conn)
            self.poller.register(conn.sock, selectors.EVENT_READ, partial(self.reuse_connection, conn))

    def run(self):
        """gthread's loop, except that it keeps watching the idle connections
        while at the connection limit (it only stops accepting), so a slot
        that frees up is seen at once; and it wakes often enough that a stop
        is quick."""
        acceptors = []
        for sock in self.sockets:
            sock.setblocking(False)
            acceptors.append((sock, partial(self.accept, sock.getsockname())))
        listening = False
        while self.alive:
            self.notify()
            full = self.nr_conns >= self.worker_connections
            if listening == full:
                for sock, acceptor in acceptors:
                    if full:
                        self.poller.unregister(sock)
                    else:
                        self.poller.register(sock, selectors.EVENT_READ, acceptor)
                listening = not full
            for key, _ in self.poller.select(0.25):
                key.data(key.fileobj)
            done = futures.wait(self.futures, timeout=0, return_when=futures.FIRST_COMPLETED).done
            for fut in done:
                self.futures.remove(fut)
            if not self.is_parent_alive():
                break
            self.murder_keepalived()
        self.tpool.shutdown(False)
        self.poller.close()
        for sock in self.sockets:
            sock.close()
        futures.wait(self.futures, timeout=self.cfg.graceful_timeout)

    def enqueue_req(self, conn):
        fs = self.tpool.submit(self._serve, conn)
        self._wrap_future(fs, conn)

    def _serve(self, conn):
        ticket = self._watch(conn.sock)
        try:
            if conn.parser is None:
                conn.sock.setblocking(True)
                conn.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
                if self._tls is not None:
                    if self._slow_handshake:
                        time.sleep(self._slow_handshake)
                    try:
                        conn.sock = self._tls.wrap_socket(conn.sock, server_side=True)
                    except (ssl.SSLError, OSError) as error:
                        self.log.info("TLS handshake with %s failed: %s", conn.client[0], error)
                        return (False, conn)
            conn.init()
            return self.handle(conn)
        finally:
            self._unwatch(ticket)

    def _watch(self, sock):
        ticket = object()
        with self._watch_lock:
            self._watched[id(ticket)] = (time.monotonic() + self._limit, os.dup(sock.fileno()))
        return ticket

    def _unwatch(self, ticket):
        with self._watch_lock:
            _, fd = self._watched.pop(id(ticket), (0, None))
        if fd is not None:
            os.close(fd)

    def _watchdog(self):
        while True:
            time.sleep(min(0.25, self._limit / 4))
            now = time.monotonic()
            with self._watch_lock:
                late = [k for k, (deadline, _) in self._watched.items() if deadline < now]
                for key in late:
                    deadline, fd = self._watched[key]
                    self._watched[key] = (float("inf"), fd)
                    try:
                        cut = socket.socket(fileno=os.dup(fd))
                        try:
                            cut.shutdown(socket.SHUT_RDWR)
                        finally:
                            cut.close()
                    except OSError:
                        pass
            if late:
                self.log.info("closed %d connection(s) past the request time limit", len(late))
