"""Sessions and reports in a database: SQLite (WAL) in the data folder by
default, or a PostgreSQL shared by several instances.

Only hashes of the token and the page key are stored, so a copy of the
database opens no report. The report lives in its own table, apart from the
session; a session row outlives its report for a while so an expired link
can still say, in the session's language, that it expired."""

import hashlib
import hmac
import json
import os
import secrets
import sqlite3
import threading
import time
from dataclasses import dataclass

try:
    import psycopg2
    import psycopg2.pool
except ImportError:  # only needed with a postgresql:// database
    psycopg2 = None

# No 0/O, 1/I/L: the user may read the code out over the phone.
CODE_ALPHABET = "23456789ABCDEFGHJKMNPQRSTUVWXYZ"
WAITING, PROCESSING, READY, FAILED, EXPIRED = "waiting", "processing", "ready", "failed", "expired"
SCHEMA_VERSION = 1

# Each step brings the schema from version i to i + 1. Portable SQL: the same
# statements run on SQLite and PostgreSQL.
MIGRATIONS = (
    (
        """CREATE TABLE sessions (
            code TEXT PRIMARY KEY,
            token_hash TEXT NOT NULL,
            key_hash TEXT NOT NULL,
            locale TEXT NOT NULL,
            client_hash TEXT NOT NULL,
            created_at DOUBLE PRECISION NOT NULL,
            expires_at DOUBLE PRECISION NOT NULL,
            forget_at DOUBLE PRECISION NOT NULL,
            uploaded_at DOUBLE PRECISION,
            polled INTEGER NOT NULL DEFAULT 0)""",
        "CREATE INDEX sessions_by_client ON sessions (client_hash, created_at)",
        "CREATE INDEX sessions_by_expiry ON sessions (expires_at)",
        "CREATE INDEX sessions_by_forget ON sessions (forget_at)",
        """CREATE TABLE reports (
            code TEXT PRIMARY KEY,
            received_at DOUBLE PRECISION NOT NULL,
            written_at DOUBLE PRECISION NOT NULL,
            failed INTEGER NOT NULL,
            body TEXT)""",
    ),
)


class Unavailable(Exception):
    """The database cannot be reached or written just now."""


class AlreadyUploaded(Exception):
    pass


class Refused(Exception):
    """A limit on new sessions is reached: status 429 or 503, retry after seconds."""

    def __init__(self, status, code, retry_after):
        super().__init__(code)
        self.status, self.code, self.retry_after = status, code, max(1, int(retry_after + 0.999))


@dataclass
class Session:
    code: str
    token_hash: str
    key_hash: str
    locale: str
    created_at: float
    expires_at: float
    uploaded_at: float | None
    polled: bool

    def token_matches(self, token):
        return hmac.compare_digest(self.token_hash, digest(token))

    def key_matches(self, key):
        return hmac.compare_digest(self.key_hash, digest(key))


@dataclass
class Limits:
    session_ttl: float = 3600.0            # an open session waits this long for its upload
    report_ttl: float = 30 * 86400.0       # a report is readable this long after it was written
    forget_after: float = 30 * 86400.0     # the expired session's language is kept this long
    address_sessions: int = 300            # new sessions per address ...
    address_window: float = 600.0          # ... in this many seconds (429 beyond)
    open_sessions: int = 50000             # sessions waiting for an upload, all addresses (503 beyond)


def digest(secret):
    return hashlib.sha256(secret.encode("utf-8", "surrogatepass")).hexdigest()


def new_code():
    raw = "".join(secrets.choice(CODE_ALPHABET) for _ in range(8))
    return raw[:4] + "-" + raw[4:]


def sqlite_path(database, data_dir):
    if database.startswith("sqlite:"):
        return database[len("sqlite:"):].removeprefix("//") or os.path.join(data_dir, "vadrelo.sqlite3")
    return os.path.join(data_dir, "vadrelo.sqlite3")


class Database:
    """One connection per thread; every method is one short transaction."""

    def __init__(self, database="", data_dir="data", limits=None, clock=time.time, connections=8):
        self.limits = limits or Limits()
        self.clock = clock
        self.postgres = database.startswith(("postgresql://", "postgres://"))
        if self.postgres and psycopg2 is None:
            raise ValueError("a postgresql:// database needs python3-psycopg2")
        if not self.postgres and database and not database.startswith("sqlite:"):
            raise ValueError("--database takes postgresql://... or sqlite:PATH")
        self._dsn = database
        self._path = None if self.postgres else sqlite_path(database, data_dir)
        if self._path:
            os.makedirs(os.path.dirname(os.path.abspath(self._path)), exist_ok=True)
        self._local = threading.local()
        # PostgreSQL: a few connections per process, shared by its threads
        # (the server's connection limit is counted over all instances).
        self._pool = None
        self._pool_slots = threading.BoundedSemaphore(connections)
        self._connections = connections
        # Writers of this process take turns here rather than in SQLite's busy
        # handler, which sleeps in steps of up to 100 ms.
        self._write_lock = threading.Lock() if not self.postgres else None
        self._open_count = (0.0, 0)   # (when counted, how many) of open sessions
        self._count_lock = threading.Lock()

    # -- connections -------------------------------------------------------

    def _errors(self):
        errors = (sqlite3.OperationalError, sqlite3.DatabaseError)
        if psycopg2 is not None:
            errors += (psycopg2.OperationalError, psycopg2.InterfaceError)
        return errors

    def _connect(self):
        if self.postgres:
            conn = psycopg2.connect(self._dsn, connect_timeout=5)
            return conn
        conn = sqlite3.connect(self._path, timeout=10, isolation_level=None, check_same_thread=False)
        try:
            self._use_wal(conn)
        except BaseException:
            conn.close()
            raise
        # WAL with NORMAL survives the process being killed; only a power
        # loss may take the last commits.
        conn.execute("PRAGMA synchronous=NORMAL")
        conn.execute("PRAGMA busy_timeout=10000")
        return conn

    @staticmethod
    def _use_wal(conn, wait=10.0):
        """Switches a new database to WAL. Instances that start at once on a
        new file deadlock in the switch, and SQLite then answers "locked"
        without its busy handler; each waits its turn here instead."""
        until, pause = time.monotonic() + wait, 0.005
        while True:
            try:
                conn.execute("PRAGMA journal_mode=WAL")
                return
            except sqlite3.OperationalError as error:
                if "locked" not in str(error) or time.monotonic() + pause > until:
                    raise
            time.sleep(pause)
            pause = min(pause * 2, 0.1)

    def _conn(self):
        conn = getattr(self._local, "conn", None)
        if conn is None:
            conn = self._connect()
            self._local.conn = conn
        return conn

    def _drop(self):
        conn = getattr(self._local, "conn", None)
        self._local.conn = None
        if conn is not None:
            try:
                conn.close()
            except Exception:
                pass

    def close(self):
        self._drop()
        if self._pool is not None:
            self._pool.closeall()
            self._pool = None

    def _sql(self, statement):
        return statement.replace("?", "%s") if self.postgres else statement

    def _run(self, work, write=True):
        """Runs work(cursor) in one transaction; a broken connection is
        dropped (the next call connects again) and reported as Unavailable."""
        if self.postgres:
            return self._run_postgres(work)
        try:
            conn = self._conn()
            cur = conn.cursor()
            try:
                if write:
                    with self._write_lock:
                        return self._sqlite_transaction(cur, "BEGIN IMMEDIATE", work)
                return self._sqlite_transaction(cur, "BEGIN", work)
            finally:
                cur.close()
        except self._errors() as error:
            self._drop()
            raise Unavailable(str(error).strip()) from None

    def _run_postgres(self, work):
        """One transaction on a pooled connection. When the connection is
        broken (the server restarted, say) the whole pool is thrown away, since
        its other connections are as stale, and the work is tried once more on a
        new one."""
        if not self._pool_slots.acquire(timeout=10):
            raise Unavailable("all database connections are busy")
        try:
            try:
                return self._once_postgres(work)
            except Unavailable:
                self._reset_pool()
                return self._once_postgres(work)
        finally:
            self._pool_slots.release()

    def _once_postgres(self, work):
        conn, broken, pool = None, False, None
        try:
            with self._count_lock:
                if self._pool is None:
                    self._pool = psycopg2.pool.ThreadedConnectionPool(
                        self._connections, self._connections, self._dsn, connect_timeout=5)
                pool = self._pool
            conn = pool.getconn()
            try:
                with conn.cursor() as cur:
                    result = work(cur)
                conn.commit()
                return result
            except BaseException:
                if not conn.closed:
                    conn.rollback()
                raise
        except self._errors() as error:
            broken = True
            raise Unavailable(str(error).strip()) from None
        finally:
            if conn is not None:
                try:
                    pool.putconn(conn, close=broken or bool(conn.closed))
                except Exception:  # the pool was thrown away meanwhile
                    conn.close()

    def _reset_pool(self):
        with self._count_lock:
            pool, self._pool = self._pool, None
        if pool is not None:
            try:
                pool.closeall()
            except Exception:
                pass

    @staticmethod
    def _sqlite_transaction(cur, begin, work):
        cur.execute(begin)
        try:
            result = work(cur)
        except BaseException:
            cur.execute("ROLLBACK")
            raise
        cur.execute("COMMIT")
        return result

    def _exec(self, cur, statement, args=()):
        cur.execute(self._sql(statement), args)
        return cur

    # -- schema ------------------------------------------------------------

    def migrate(self):
        """Creates the schema or brings it to the current version. Several
        instances may start at once: the work is serialised in the database."""
        def work(cur):
            if self.postgres:
                cur.execute("SELECT pg_advisory_xact_lock(7446011)")
            self._exec(cur, "CREATE TABLE IF NOT EXISTS vadrelo_schema (version INTEGER NOT NULL)")
            row = self._exec(cur, "SELECT version FROM vadrelo_schema").fetchone()
            version = row[0] if row else 0
            if version > SCHEMA_VERSION:
                raise ValueError(f"the database has schema version {version}, newer than this service's "
                                 f"{SCHEMA_VERSION}")
            for step in MIGRATIONS[version:]:
                for statement in step:
                    self._exec(cur, statement)
            if row is None:
                self._exec(cur, "INSERT INTO vadrelo_schema (version) VALUES (?)", (SCHEMA_VERSION,))
            else:
                self._exec(cur, "UPDATE vadrelo_schema SET version = ?", (SCHEMA_VERSION,))
            return version
        return self._run(work)

    def ping(self):
        self._run(lambda cur: self._exec(cur, "SELECT version FROM vadrelo_schema").fetchone(), write=False)

    # -- sessions ----------------------------------------------------------

    def create(self, locale, client):
        """A new session: (session, token, page key). The secrets are only
        returned here; the database keeps their hashes."""
        limits, now = self.limits, self.clock()
        client_hash = digest("client:" + client)
        self._check_open(now)
        token, key = secrets.token_urlsafe(32), secrets.token_urlsafe(16)

        def work(cur):
            if self.postgres:  # serialise the count and the insert per address
                cur.execute("SELECT pg_advisory_xact_lock(hashtext(%s))", (client_hash,))
            if limits.address_sessions >= 0:
                row = self._exec(
                    cur, "SELECT created_at FROM sessions WHERE client_hash = ? AND created_at > ? "
                         "ORDER BY created_at DESC LIMIT 1 OFFSET ?",
                    (client_hash, now - limits.address_window, max(0, limits.address_sessions - 1))).fetchone()
                if row is not None or limits.address_sessions == 0:
                    oldest = row[0] if row else now
                    raise Refused(429, "too_many_sessions", oldest + limits.address_window - now)
            expires = now + limits.session_ttl
            for _ in range(20):
                code = new_code()
                if self._exec(cur, "SELECT 1 FROM sessions WHERE code = ?", (code,)).fetchone() is None:
                    break
            else:
                raise Refused(503, "unavailable", 5)
            self._exec(cur, "INSERT INTO sessions (code, token_hash, key_hash, locale, client_hash, created_at, "
                            "expires_at, forget_at, uploaded_at, polled) VALUES (?, ?, ?, ?, ?, ?, ?, ?, NULL, 0)",
                       (code, digest(token), digest(key), locale, client_hash, now, expires,
                        expires + limits.forget_after))
            return Session(code, digest(token), digest(key), locale, now, expires, None, False)

        session = self._run(work)
        with self._count_lock:
            when, count = self._open_count
            self._open_count = (when, count + 1)
        return session, token, key

    def _check_open(self, now):
        """503 when too many sessions wait for an upload. The count is taken
        at most once a second; between counts new sessions are added to it."""
        with self._count_lock:
            when, count = self._open_count
        if now - when > 1.0:
            row = self._run(lambda cur: self._exec(
                cur, "SELECT count(*) FROM sessions WHERE uploaded_at IS NULL AND expires_at > ?",
                (now,)).fetchone(), write=False)
            count = row[0]
            with self._count_lock:
                self._open_count = (now, count)
        if count >= self.limits.open_sessions:
            raise Refused(503, "unavailable", 30)

    def get(self, code):
        row = self._run(lambda cur: self._exec(
            cur, "SELECT code, token_hash, key_hash, locale, created_at, expires_at, uploaded_at, polled "
                 "FROM sessions WHERE code = ?", (code,)).fetchone(), write=False)
        if row is None:
            return None
        return Session(row[0], row[1], row[2], row[3], row[4], row[5], row[6], bool(row[7]))

    def expired(self, session):
        return self.clock() > session.expires_at

    def store_report(self, session, report, failed, received_at):
        """Writes the report once; AlreadyUploaded when the session has one."""
        now = self.clock()

        def work(cur):
            cur = self._exec(cur, "UPDATE sessions SET uploaded_at = ?, expires_at = ?, forget_at = ? "
                                  "WHERE code = ? AND uploaded_at IS NULL",
                             (now, now + self.limits.report_ttl,
                              now + self.limits.report_ttl + self.limits.forget_after, session.code))
            if cur.rowcount != 1:
                raise AlreadyUploaded()
            self._exec(cur, "INSERT INTO reports (code, received_at, written_at, failed, body) VALUES (?, ?, ?, ?, ?)",
                       (session.code, received_at, now, 1 if failed else 0,
                        None if report is None else json.dumps(report, ensure_ascii=False)))
        self._run(work)
        with self._count_lock:
            when, count = self._open_count
            self._open_count = (when, max(0, count - 1))

    def mark_polled(self, session):
        """True for the first poll after the upload, whichever instance sees it."""
        cur = None

        def work(c):
            return self._exec(c, "UPDATE sessions SET polled = 1 WHERE code = ? AND polled = 0",
                              (session.code,)).rowcount
        cur = self._run(work)
        return cur == 1

    def report(self, code):
        """(report or None, failed) of an uploaded session."""
        row = self._run(lambda cur: self._exec(
            cur, "SELECT body, failed FROM reports WHERE code = ?", (code,)).fetchone(), write=False)
        if row is None:
            return None, True
        return (json.loads(row[0]) if row[0] else None), bool(row[1])

    def sweep(self):
        """Deletes by age: reports past their time, then sessions past the
        time their expired link is still explained. Returns rows deleted."""
        now = self.clock()

        def work(cur):
            gone = self._exec(cur, "DELETE FROM reports WHERE code IN "
                                   "(SELECT code FROM sessions WHERE expires_at < ?)", (now,)).rowcount
            gone += self._exec(cur, "DELETE FROM sessions WHERE forget_at < ?", (now,)).rowcount
            return gone
        return self._run(work)

    def counts(self):
        def work(cur):
            open_ = self._exec(cur, "SELECT count(*) FROM sessions WHERE uploaded_at IS NULL AND expires_at > ?",
                               (self.clock(),)).fetchone()[0]
            reports = self._exec(cur, "SELECT count(*) FROM reports").fetchone()[0]
            return open_, reports
        return self._run(work, write=False)
