/*
 * Provides the certificate and key files for TLS. Ensure tests the pair on disk with IsUsable and
 * returns it if it passes; otherwise it generates a key, builds and signs a certificate for it,
 * encodes both in memory and writes them through PrivateFile. OpenSSL objects are held in
 * unique_ptr, so each early return releases what was made so far.
 */
#include "gmdev/detail/SelfSignedCertificate.h"

#include "gmdev/detail/PrivateFile.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <sys/stat.h>

#include <ctime>
#include <memory>
#include <string>
#include <utility>

namespace gmdev::detail {
namespace {

// Deleter types for unique_ptr, as OpenSSL objects must be released with their own free functions
// and not with delete.
struct BioFree {
    void operator()(BIO* bio) const { BIO_free_all(bio); }
};
struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct X509Free {
    void operator()(X509* cert) const { X509_free(cert); }
};
struct ExtFree {
    void operator()(X509_EXTENSION* ext) const { X509_EXTENSION_free(ext); }
};
struct BnFree {
    void operator()(BIGNUM* bn) const { BN_free(bn); }
};

using BioPtr = std::unique_ptr<BIO, BioFree>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using X509Ptr = std::unique_ptr<X509, X509Free>;

// Short-lived enough for clients that cap certificate lifetimes; a start within a
// day of the end makes a new pair.
constexpr long ValidDays = 397;
// With 397 days the lifetime is 397 * 86400 = 34300800 seconds, counted from now and not from the
// backdated start.
constexpr long SecondsPerDay = 24L * 60L * 60L;

// Returns null when a step fails. The group has to be set between keygen_init and generate,
// because an EC context has no curve by itself.
PkeyPtr GenerateKey() {
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* key = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_group_name(ctx.get(), "P-256") != 1 || EVP_PKEY_generate(ctx.get(), &key) != 1) {
        return nullptr;
    }
    return PkeyPtr(key);
}

// Builds an extension from OpenSSL's text syntax and appends it. X509_add_ext stores a copy, so
// the local object is still freed here.
bool AddExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is passed as both issuer and subject. The "hash" value of the subject key
    // identifier is computed from the subject's public key, so the key must be set before this is
    // called.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    std::unique_ptr<X509_EXTENSION, ExtFree> ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
    return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

// Fills in the fields, then the extensions, and signs last. The caller keeps ownership of `key`,
// since the certificate takes its own reference.
X509Ptr MakeCertificate(EVP_PKEY* key) {
    X509Ptr cert(X509_new());
    // Versions are counted from zero, so 2 means X.509 v3, the version that allows extensions.
    if (!cert || X509_set_version(cert.get(), 2) != 1) {
        return nullptr;
    }
    std::unique_ptr<BIGNUM, BnFree> serial(BN_new());
    // A random 64-bit serial gives regenerated certificates different numbers in practice,
    // although they share the same issuer name.
    if (!serial || BN_rand(serial.get(), 64, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1 ||
        BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())) == nullptr) {
        return nullptr;
    }
    // Backdated an hour so a client clock slightly behind still accepts it.
    if (X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) == nullptr ||
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), ValidDays * SecondsPerDay) == nullptr ||
        X509_set_pubkey(cert.get(), key) != 1) {
        return nullptr;
    }
    // Points into the certificate and must not be freed.
    X509_NAME* name = X509_get_subject_name(cert.get());
    const auto* org = reinterpret_cast<const unsigned char*>("Quendra development");
    const auto* cn = reinterpret_cast<const unsigned char*>("gm-devserver");
    // The issuer is set to a copy of the finished subject; equal names are part of what makes the
    // certificate self-signed.
    if (X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, org, -1, -1, 0) != 1 ||
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, cn, -1, -1, 0) != 1 ||
        X509_set_issuer_name(cert.get(), name) != 1) {
        return nullptr;
    }
    // A self-signed end-entity certificate: clients trust it directly through their
    // CA-file setting, and host names are checked against the subjectAltName.
    if (!AddExtension(cert.get(), NID_basic_constraints, "critical,CA:FALSE") ||
        !AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature") ||
        !AddExtension(cert.get(), NID_ext_key_usage, "serverAuth") ||
        !AddExtension(cert.get(), NID_subject_key_identifier, "hash") ||
        !AddExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,IP:::1,DNS:localhost")) {
        return nullptr;
    }
    // The signature covers the fields set above, so a change after this point would invalidate it.
    // X509_sign returns the signature size, hence the test against 0.
    if (X509_sign(cert.get(), key, EVP_sha256()) == 0) {
        return nullptr;
    }
    return cert;
}

std::string BioText(BIO* bio) {
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    if (length <= 0 || data == nullptr) {
        return {};
    }
    // Copies the bytes, because `data` points into the BIO's own buffer and goes away with it.
    return {data, static_cast<std::size_t>(length)};
}

// Gives null both for a file that cannot be opened and for one that is not a PEM certificate,
// which IsUsable treats as no pair.
X509Ptr LoadCertificate(const std::filesystem::path& path) {
    BioPtr bio(BIO_new_file(path.c_str(), "r"));
    return X509Ptr(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

PkeyPtr LoadKey(const std::filesystem::path& path) {
    BioPtr bio(BIO_new_file(path.c_str(), "r"));
    return PkeyPtr(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

} // namespace

bool SelfSignedCertificate::IsUsable(const Files& files) {
    const X509Ptr cert = LoadCertificate(files.certificate);
    const PkeyPtr key = LoadKey(files.privateKey);
    // A new key beside an old certificate, as left by a stop between the two writes in Ensure,
    // fails this match and leads to a new pair.
    if (!cert || !key || X509_check_private_key(cert.get(), key.get()) != 1) {
        return false;
    }
    std::time_t inADay = std::time(nullptr) + SecondsPerDay;
    std::time_t now = std::time(nullptr);
    return X509_cmp_time(X509_get0_notAfter(cert.get()), &inADay) > 0 &&
           X509_cmp_time(X509_get0_notBefore(cert.get()), &now) < 0 &&
           X509_check_ip_asc(cert.get(), "127.0.0.1", 0) == 1 && X509_check_host(cert.get(), "localhost", 0, 0, nullptr) == 1;
}

Result<SelfSignedCertificate::Files> SelfSignedCertificate::Ensure(const std::filesystem::path& dataDir) {
    Files files{dataDir / "cert.pem", dataDir / "key.pem"};
    if (IsUsable(files)) {
        // An older key file may have been created with looser permissions.
        ::chmod(files.privateKey.c_str(), S_IRUSR | S_IWUSR);
        return Result<Files>::Ok(std::move(files));
    }
    const PkeyPtr key = GenerateKey();
    if (!key) {
        return Result<Files>::Fail("cannot generate the P-256 key");
    }
    const X509Ptr cert = MakeCertificate(key.get());
    if (!cert) {
        return Result<Files>::Fail("cannot build the self-signed certificate");
    }
    BioPtr keyBio(BIO_new(BIO_s_mem()));
    BioPtr certBio(BIO_new(BIO_s_mem()));
    // The null cipher writes the key without encryption, so LoadKey can read it back without a
    // passphrase.
    if (!keyBio || !certBio ||
        PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
        PEM_write_bio_X509(certBio.get(), cert.get()) != 1) {
        return Result<Files>::Fail("cannot encode the certificate");
    }
    // The key goes first: a certificate on disk always has its key next to it.
    if (!PrivateFile::WriteAtomically(files.privateKey, BioText(keyBio.get()), S_IRUSR | S_IWUSR) ||
        !PrivateFile::WriteAtomically(files.certificate, BioText(certBio.get()), S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH)) {
        return Result<Files>::Fail("cannot write cert.pem and key.pem in " + dataDir.string());
    }
    return Result<Files>::Ok(std::move(files));
}

} // namespace gmdev::detail
