#include "api/certs.hpp"

#include <mbedtls/asn1.h>
#include <mbedtls/error.h>

namespace vadrelo::api {

std::string MbedError(int code) {
    char buf[160];
    mbedtls_strerror(code, buf, sizeof buf);
    return buf;
}

base::Status<> CertList::AddDER(std::string_view der) {
    int rc = mbedtls_x509_crt_parse_der(&crt_, reinterpret_cast<const unsigned char*>(der.data()), der.size());
    if (rc != 0) return base::TextError(MbedError(rc));
    return {};
}

base::Status<> CertList::AddConcatenatedDER(std::string_view bytes) {
    while (!bytes.empty()) {
        // Each certificate is one DER SEQUENCE; its header gives its length.
        unsigned char* start = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
        unsigned char* p = start;
        size_t len = 0;
        int rc = mbedtls_asn1_get_tag(&p, start + bytes.size(), &len,
                                      MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE);
        if (rc != 0) return base::TextError(MbedError(rc));
        size_t total = static_cast<size_t>(p - start) + len;
        if (auto added = AddDER(bytes.substr(0, total)); !added.ok()) return added;
        bytes.remove_prefix(total);
    }
    return {};
}

}  // namespace vadrelo::api
