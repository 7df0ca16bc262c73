/*
 * Makes a P-256 key and a self-signed certificate with OpenSSL and exports the certificate as PEM
 * text. The constructor builds the certificate in a local owner and moves it into the object only
 * after signing succeeds, so a failed step leaves it null and Ok() false. Extensions are added
 * before signing because the signature covers them.
 */
#include "TestCertificate.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

namespace engine::test {
namespace {

struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct ExtensionFree {
  void operator()(X509_EXTENSION* ext) const { X509_EXTENSION_free(ext); }
};
struct BignumFree {
  void operator()(BIGNUM* bn) const { BN_free(bn); }
};

EVP_PKEY* MakeKey() {
  std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(
      EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
  // EVP_PKEY_generate allocates the key when this pointer is null, and the caller then owns it.
  EVP_PKEY* key = nullptr;
  if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_group_name(ctx.get(), "P-256") != 1 ||
      EVP_PKEY_generate(ctx.get(), &key) != 1) {
    return nullptr;
  }
  return key;
}

bool AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The certificate is passed as both issuer and subject because it signs itself.
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  std::unique_ptr<X509_EXTENSION, ExtensionFree> ext(
      X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
  // X509_add_ext stores a copy, so ext is still freed here; -1 appends it at the end.
  return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

}  // namespace

TestCertificate::TestCertificate(const std::string& subjectAltName) : _key(MakeKey()) {
  if (!_key) {
    return;
  }
  std::unique_ptr<X509, X509Free> cert(X509_new());
  std::unique_ptr<BIGNUM, BignumFree> serial(BN_new());
  constexpr long kDaySeconds = 24L * 60L * 60L;
  // Version numbers start at zero, so 2 means X.509 v3, which extensions require. The random
  // serial tells apart certificates that share the fixed name below.
  if (!cert || !serial || X509_set_version(cert.get(), 2) != 1 ||
      BN_rand(serial.get(), 64, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1 ||
      BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())) == nullptr ||
      X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) == nullptr ||
      X509_gmtime_adj(X509_getm_notAfter(cert.get()), kDaySeconds) == nullptr ||
      X509_set_pubkey(cert.get(), _key.get()) != 1) {
    return;
  }
  X509_NAME* name = X509_get_subject_name(cert.get());
  const auto* commonName = reinterpret_cast<const unsigned char*>("engine net test server");
  // X509_sign returns the signature's size, so failure is 0, unlike the calls before it that must
  // return 1.
  if (X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, commonName, -1, -1, 0) != 1 ||
      X509_set_issuer_name(cert.get(), name) != 1 ||
      !AddExtension(cert.get(), NID_basic_constraints, "critical,CA:FALSE") ||
      !AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature") ||
      !AddExtension(cert.get(), NID_ext_key_usage, "serverAuth") ||
      !AddExtension(cert.get(), NID_subject_alt_name, subjectAltName.c_str()) ||
      X509_sign(cert.get(), _key.get(), EVP_sha256()) == 0) {
    return;
  }
  _cert = std::move(cert);
}

std::string TestCertificate::Pem() const {
  std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
  if (!bio || !_cert || PEM_write_bio_X509(bio.get(), _cert.get()) != 1) {
    return {};
  }
  char* data = nullptr;
  // data points into the BIO's own buffer, so the text is copied before bio is freed.
  const long size = BIO_get_mem_data(bio.get(), &data);
  return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

}  // namespace engine::test
