#include "api/gzip.hpp"

#include <zlib.h>

namespace vadrelo::api {
namespace {

// Owns the deflate state for the length of one compression.
class Deflater {
public:
    Deflater() { ok_ = deflateInit2(&z_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) == Z_OK; }
    ~Deflater() {
        if (ok_) deflateEnd(&z_);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    bool ok() const { return ok_; }
    z_stream& stream() { return z_; }

private:
    z_stream z_{};
    bool ok_ = false;
};

Error zError(const z_stream& z, const char* what) {
    return MakeError(KindProtocol, std::string("gzip: ") + (z.msg ? z.msg : what));
}

}  // namespace

Result<std::string> Gzip(std::string_view data) {
    Deflater d;
    if (!d.ok()) return MakeError(KindProtocol, "gzip: cannot initialise the compressor");
    z_stream& z = d.stream();
    std::string out;
    out.resize(deflateBound(&z, static_cast<uLong>(data.size())) + 32);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    if (rc != Z_STREAM_END) return zError(z, "compression failed");
    out.resize(z.total_out);
    return out;
}

}  // namespace vadrelo::api
