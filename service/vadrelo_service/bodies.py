"""Request bodies: bounded reading, incremental gzip inflation, JSON parsing."""

import json
import zlib

CHUNK = 64 * 1024


class BodyError(Exception):
    def __init__(self, status, code, message):
        super().__init__(message)
        self.status, self.code, self.message = status, code, message


def read_exact(stream, length):
    """Yields the body in chunks; a body cut short is an error."""
    remaining = length
    while remaining > 0:
        chunk = stream.read(min(CHUNK, remaining))
        if not chunk:
            raise BodyError(400, "bad_request", "the request body ended early")
        remaining -= len(chunk)
        yield chunk


def inflate(chunks, limit):
    """Gunzips chunks, never holding more than limit + 1 inflated bytes,
    so a small body that inflates to gigabytes is refused cheaply."""
    inflater = zlib.decompressobj(wbits=16 + zlib.MAX_WBITS)
    out = bytearray()
    try:
        for chunk in chunks:
            data = chunk
            while data:
                if inflater.eof:
                    raise BodyError(400, "bad_request", "data after the end of the gzip stream")
                out += inflater.decompress(data, limit + 1 - len(out))
                if len(out) > limit:
                    raise too_large(limit)
                data = inflater.unconsumed_tail
            if inflater.unused_data:
                raise BodyError(400, "bad_request", "data after the end of the gzip stream")
        out += inflater.flush(limit + 1 - len(out)) if not inflater.eof else b""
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
