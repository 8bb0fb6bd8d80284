/*
 * Creates two P-256 key pairs, a self-signed authority certificate and a server certificate signed
 * by it, and returns them as Qt SSL objects. The order is fixed: keys first, then the authority,
 * then the server certificate, which needs the authority's name and key. Keys, certificates and
 * BIOs sit in unique_ptr aliases, so an early return frees them. PEM text carries the results from
 * OpenSSL to Qt, and a failed step ends in an empty optional.
 */
#include "runcertificate.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Free must return void, which is why BioPtr uses BIO_free_all: BIO_free returns an int and would
// not match.
template <typename T, void (*Free)(T *)>
struct Deleter
{
    void operator()(T *p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using ExtPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;

// ERR_get_error takes the oldest entry off this thread's error queue, so call this once per
// failure, right after the failed step.
QString lastOpenSslError(const char *step)
{
    char text[256] = {};
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    return QString::fromLatin1(step) + u": "_s + QString::fromLatin1(text);
}

KeyPtr makeKey()
{
    return KeyPtr(EVP_EC_gen("P-256"));
}

bool setRandomSerial(X509 *cert)
{
    // With the top bit cleared below, 16 bytes give at most 127 random bits: a first byte of 0xff
    // becomes 0x7f.
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return false;
    bytes[0] &= 0x7f; // keep the serial positive
    BIGNUM *bn = BN_bin2bn(bytes, sizeof bytes, nullptr);
    if (!bn)
        return false;
    const bool ok = BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert)) != nullptr;
    BN_free(bn);
    return ok;
}

bool setName(X509_NAME *name, const char *commonName)
{
    const auto add = [name](const char *field, const char *value) {
        return X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8,
                                          reinterpret_cast<const unsigned char *>(value), -1, -1, 0)
               == 1;
    };
    return add("O", "Tavrin stand-in (not for production)") && add("CN", commonName);
}

// OpenSSL derives some values through the context: "hash" reads the public key of cert,
// "keyid:always" the key identifier of issuer. Both must be in place before the call.
bool addExtension(X509 *cert, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    ExtPtr ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
    return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

// issuer/issuerKey null: the certificate signs itself.
CertPtr makeCertificate(EVP_PKEY *key, const char *commonName, bool authority, X509 *issuer,
                        EVP_PKEY *issuerKey)
{
    CertPtr cert(X509_new());
    // Versions count from zero, so 2 means X.509 v3, which the extensions below require.
    if (!cert || X509_set_version(cert.get(), 2) != 1 || !setRandomSerial(cert.get()))
        return nullptr;
    if (!X509_gmtime_adj(X509_getm_notBefore(cert.get()), -24 * 3600)
        || !X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30L * 24 * 3600))
        return nullptr;
    // The subject is set first because a self-signed certificate copies its issuer name from it.
    if (!setName(X509_get_subject_name(cert.get()), commonName)
        || X509_set_issuer_name(cert.get(), X509_get_subject_name(issuer ? issuer : cert.get()))
               != 1
        || X509_set_pubkey(cert.get(), key) != 1)
        return nullptr;

    X509 *signer = issuer ? issuer : cert.get();
    // The subject key identifier goes in first: when signer is cert itself, the authority key
    // identifier is taken from it.
    bool ok = addExtension(cert.get(), signer, NID_subject_key_identifier, "hash")
              && addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    if (authority) {
        // pathlen:0 lets the authority sign end certificates but no further authority below it.
        ok = ok
             && addExtension(cert.get(), signer, NID_basic_constraints,
                             "critical,CA:TRUE,pathlen:0")
             && addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        ok = ok && addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE")
             && addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature")
             && addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth")
             && addExtension(cert.get(), signer, NID_subject_alt_name,
                             "IP:127.0.0.1,DNS:localhost");
    }
    // Signing comes last because the signature covers the fields and extensions set above.
    if (!ok || X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) == 0)
        return nullptr;
    return cert;
}

QByteArray certificatePem(X509 *cert)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_X509(bio.get(), cert) != 1)
        return {};
    char *data = nullptr;
    // data points into the BIO's own buffer, so the bytes are copied out before bio is released.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, size);
}

QByteArray keyPem(EVP_PKEY *key)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio
        || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return {};
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, size);
}

} // namespace

// The authority's private key is freed on return, so nothing more can be signed under this
// authority. error may be null and is written only on failure.
std::optional<RunCertificate> RunCertificate::generate(QString *error)
{
    const auto fail = [error](const char *step) -> std::optional<RunCertificate> {
        if (error)
            *error = lastOpenSslError(step);
        return std::nullopt;
    };

    KeyPtr caKey = makeKey();
    KeyPtr serverKey = makeKey();
    if (!caKey || !serverKey)
        return fail("key generation");
    CertPtr caCert
        = makeCertificate(caKey.get(), "Tavrin stand-in test authority", true, nullptr, nullptr);
    if (!caCert)
        return fail("authority certificate");
    CertPtr serverCert
        = makeCertificate(serverKey.get(), "127.0.0.1", false, caCert.get(), caKey.get());
    if (!serverCert)
        return fail("server certificate");

    RunCertificate result;
    result.authority = QSslCertificate(certificatePem(caCert.get()), QSsl::Pem);
    result.server = QSslCertificate(certificatePem(serverCert.get()), QSsl::Pem);
    result.serverKey = QSslKey(keyPem(serverKey.get()), QSsl::Ec, QSsl::Pem);
    // Qt reports unreadable PEM as a null object and not through the OpenSSL queue, so this case
    // has its own message. An empty array from the PEM helpers also ends up here.
    if (result.authority.isNull() || result.server.isNull() || result.serverKey.isNull()) {
        if (error)
            *error = u"the generated certificate could not be read back"_s;
        return std::nullopt;
    }
    return result;
}
