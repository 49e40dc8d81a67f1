#include "api/certs.hpp"

#include <mbedtls/asn1.h>
#include <mbedtls/pk.h>
#include <mbedtls/x509.h>

#include <span>

namespace vadrelo::api {

namespace {

struct codeText {
    int code;
    const char* text;
};

// What a damaged or unusual certificate gives; mbedTLS's own table of every code of every
// module is left out of the program, and other codes show their number only.
constexpr codeText kCertCodes[] = {
    {MBEDTLS_ERR_X509_FEATURE_UNAVAILABLE, "certificate feature not supported"},
    {MBEDTLS_ERR_X509_UNKNOWN_OID, "unknown object identifier"},
    {MBEDTLS_ERR_X509_INVALID_FORMAT, "invalid certificate format"},
    {MBEDTLS_ERR_X509_INVALID_VERSION, "invalid certificate version"},
    {MBEDTLS_ERR_X509_INVALID_SERIAL, "invalid serial number"},
    {MBEDTLS_ERR_X509_INVALID_ALG, "invalid algorithm"},
    {MBEDTLS_ERR_X509_INVALID_NAME, "invalid name"},
    {MBEDTLS_ERR_X509_INVALID_DATE, "invalid date"},
    {MBEDTLS_ERR_X509_INVALID_SIGNATURE, "invalid signature"},
    {MBEDTLS_ERR_X509_INVALID_EXTENSIONS, "invalid extensions"},
    {MBEDTLS_ERR_X509_UNKNOWN_VERSION, "unsupported certificate version"},
    {MBEDTLS_ERR_X509_UNKNOWN_SIG_ALG, "unsupported signature algorithm"},
    {MBEDTLS_ERR_X509_SIG_MISMATCH, "signature algorithms differ"},
    {MBEDTLS_ERR_X509_CERT_VERIFY_FAILED, "certificate verification failed"},
    {MBEDTLS_ERR_X509_CERT_UNKNOWN_FORMAT, "unknown certificate format"},
    {MBEDTLS_ERR_X509_BAD_INPUT_DATA, "bad input data"},
    {MBEDTLS_ERR_X509_ALLOC_FAILED, "out of memory"},
    {MBEDTLS_ERR_X509_FATAL_ERROR, "fatal error"},
    {MBEDTLS_ERR_PK_ALLOC_FAILED, "out of memory"},
    {MBEDTLS_ERR_PK_KEY_INVALID_FORMAT, "invalid key format"},
    {MBEDTLS_ERR_PK_UNKNOWN_PK_ALG, "unsupported key algorithm"},
    {MBEDTLS_ERR_PK_INVALID_PUBKEY, "invalid public key"},
    {MBEDTLS_ERR_PK_INVALID_ALG, "invalid key algorithm"},
    {MBEDTLS_ERR_PK_UNKNOWN_NAMED_CURVE, "unsupported elliptic curve"},
    {MBEDTLS_ERR_PK_FEATURE_UNAVAILABLE, "key feature not supported"},
};

// The DER layer below; mbedTLS adds its code to the certificate's.
constexpr codeText kDerCodes[] = {
    {MBEDTLS_ERR_ASN1_OUT_OF_DATA, "data ends early"},   {MBEDTLS_ERR_ASN1_UNEXPECTED_TAG, "unexpected tag"},
    {MBEDTLS_ERR_ASN1_INVALID_LENGTH, "invalid length"}, {MBEDTLS_ERR_ASN1_LENGTH_MISMATCH, "length mismatch"},
    {MBEDTLS_ERR_ASN1_INVALID_DATA, "invalid data"},     {MBEDTLS_ERR_ASN1_ALLOC_FAILED, "out of memory"},
};

const char* textOf(std::span<const codeText> table, int code) {
    for (const auto& c : table)
        if (c.code == code) return c.text;
    return nullptr;
}

}  // namespace

std::string MbedError(int code) {
    // mbedTLS codes are negative: a high-level part (bits 7 to 15) plus a low-level one.
    unsigned magnitude = code < 0 ? 0u - static_cast<unsigned>(code) : static_cast<unsigned>(code);
    std::string out;
    auto add = [&](const char* text) {
        if (!text) return;
        if (!out.empty()) out += ": ";
        out += text;
    };
    if (magnitude <= 0xFFFFu) {
        add(textOf(kCertCodes, -static_cast<int>(magnitude & 0xFF80u)));
        add(textOf(kDerCodes, -static_cast<int>(magnitude & 0x7Fu)));
    }
    if (!out.empty()) out += ' ';
    out += "(mbedTLS ";
    if (code < 0) out += '-';
    out += "0x";
    constexpr char kDigits[] = "0123456789ABCDEF";
    int shift = 12;
    while (shift < 28 && (magnitude >> (shift + 4)) != 0) shift += 4;
    for (; shift >= 0; shift -= 4) out += kDigits[(magnitude >> shift) & 0xFu];
    out += ')';
    return out;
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
        int rc = mbedtls_asn1_get_tag(&p, start + bytes.size(), &len, MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE);
        if (rc != 0) return base::TextError(MbedError(rc));
        size_t total = static_cast<size_t>(p - start) + len;
        if (auto added = AddDER(bytes.substr(0, total)); !added.ok()) return added;
        bytes.remove_prefix(total);
    }
    return {};
}

}  // namespace vadrelo::api
