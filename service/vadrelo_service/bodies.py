"""Request bodies: bounded reading, incremental gzip inflation, JSON parsing."""

import json
import zlib

CHUNK = 64 * 1024


class BodyError(Exception):
    def __init__(self, status, code, message):
        super().__init__(message)
        self.status, self.code, self.message = status, code, message


class Body:
    """A request body of known length, read in chunks; remembers what is
    left so a rejected request can still be drained."""

    def __init__(self, stream, length):
        self._stream, self.remaining = stream, length

    def chunks(self):
        while self.remaining > 0:
            chunk = self._stream.read(min(CHUNK, self.remaining))
            if not chunk:
                self.remaining = 0
                raise BodyError(400, "bad_request", "the request body ended early")
            self.remaining -= len(chunk)
            yield chunk

    def drain(self):
        for _ in self.chunks():
            pass


def inflate(chunks, limit, take=None):
    """Gunzips chunks, never holding more than limit + 1 inflated bytes,
    so a small body that inflates to gigabytes is refused cheaply. take(n),
    when given, is told of every n bytes the output grows by (and may refuse
    by raising)."""
    inflater = zlib.decompressobj(wbits=16 + zlib.MAX_WBITS)
    out = bytearray()
    try:
        for chunk in chunks:
            data = chunk
            while data:
                if inflater.eof:
                    raise BodyError(400, "bad_request", "data after the end of the gzip stream")
                piece = inflater.decompress(data, limit + 1 - len(out))
                if take is not None:
                    take(len(piece))
                out += piece
                if len(out) > limit:
                    raise too_large(limit)
                data = inflater.unconsumed_tail
            if inflater.unused_data:
                raise BodyError(400, "bad_request", "data after the end of the gzip stream")
        rest = inflater.flush(limit + 1 - len(out)) if not inflater.eof else b""
        if take is not None:
            take(len(rest))
        out += rest
    except zlib.error as error:
        raise BodyError(400, "bad_request", f"the body is not valid gzip: {error}") from None
    if len(out) > limit:
        raise too_large(limit)
    if not inflater.eof:
        raise BodyError(400, "bad_request", "the gzip stream is truncated")
    return bytes(out)


def too_large(limit):
    return BodyError(413, "payload_too_large", f"the body is larger than {limit} bytes")


def parse_json_object(raw):
    try:
        value = json.loads(raw.decode("utf-8"))
    except (UnicodeDecodeError, ValueError, RecursionError) as error:
        raise BodyError(400, "bad_request", f"the body is not valid JSON: {error}") from None
    if not isinstance(value, dict):
        raise BodyError(400, "bad_request", "the body must be a JSON object")
    return value
