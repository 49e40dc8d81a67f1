#pragma once

#include <mbedtls/x509_crt.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace vadrelo::api {

// An owned mbedTLS certificate list; the first certificate is the head.
class CertList {
public:
    CertList() { mbedtls_x509_crt_init(&crt_); }
    ~CertList() { mbedtls_x509_crt_free(&crt_); }
    CertList(const CertList&) = delete;
    CertList& operator=(const CertList&) = delete;

    // Appends one DER certificate.
    base::Status<> AddDER(std::string_view der);
    // Appends every certificate of concatenated DER bytes.
    base::Status<> AddConcatenatedDER(std::string_view bytes);

    bool empty() const { return crt_.version == 0; }
    mbedtls_x509_crt* get() { return &crt_; }
    const mbedtls_x509_crt* get() const { return &crt_; }

private:
    mbedtls_x509_crt crt_;
};

// Text of an mbedTLS error code: a short text for what certificates and their DER give, then
// the number ("invalid certificate format: unexpected tag (mbedTLS -0x21E2)").
std::string MbedError(int code);

}  // namespace vadrelo::api
