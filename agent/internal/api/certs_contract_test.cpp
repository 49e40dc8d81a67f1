// Error texts of certificate parsing, the same on both platforms: the Windows program carries
// no mbedTLS error table.
#include <gtest/gtest.h>

#include <mbedtls/asn1.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509.h>

#include "api/certs.hpp"

namespace vadrelo::api {
namespace {

TEST(MbedError, NamesCertificateAndDerPartsAndKeepsTheNumber) {
    struct Case {
        int code;
        const char* want;
    };
    const Case cases[] = {
        {MBEDTLS_ERR_X509_INVALID_FORMAT + MBEDTLS_ERR_ASN1_UNEXPECTED_TAG,
         "invalid certificate format: unexpected tag (mbedTLS -0x21E2)"},
        {MBEDTLS_ERR_X509_INVALID_DATE + MBEDTLS_ERR_ASN1_OUT_OF_DATA,
         "invalid date: data ends early (mbedTLS -0x2460)"},
        {MBEDTLS_ERR_X509_CERT_VERIFY_FAILED, "certificate verification failed (mbedTLS -0x2700)"},
        {MBEDTLS_ERR_ASN1_INVALID_LENGTH, "invalid length (mbedTLS -0x0064)"},
        {MBEDTLS_ERR_SSL_BAD_INPUT_DATA, "(mbedTLS -0x7100)"},
        {-0x12345, "(mbedTLS -0x12345)"},
        {0, "(mbedTLS 0x0000)"},
    };
    for (const auto& c : cases) EXPECT_EQ(MbedError(c.code), c.want) << c.code;
}

TEST(MbedError, ShownForADamagedCertificate) {
    CertList list;
    auto added = list.AddDER(std::string_view("\x30\x03\x02\x01\x00", 5));
    ASSERT_FALSE(added.ok());
    EXPECT_EQ(added.error().Text.rfind("invalid certificate format", 0), 0u) << added.error().Text;
    EXPECT_NE(added.error().Text.find("(mbedTLS -0x2"), std::string::npos) << added.error().Text;
}

}  // namespace
}  // namespace vadrelo::api
