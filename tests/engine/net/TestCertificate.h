#pragma once
// A self-signed server certificate made in memory for the loopback test
// server: EC P-256, valid from an hour ago for a day, with the given
// subjectAltName (for example "IP:127.0.0.1" or "DNS:localhost").

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace engine::test {

struct X509Free {
  void operator()(X509* cert) const { X509_free(cert); }
};
struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

class TestCertificate {
 public:
  /// Makes a key and a certificate; Ok() is false (and the test should fail) when OpenSSL fails.
  explicit TestCertificate(const std::string& subjectAltName);

  /// True when both key and certificate were made.
  bool Ok() const { return _cert && _key; }
  /// The certificate; owned by this object.
  X509* Certificate() const { return _cert.get(); }
  /// The private key; owned by this object.
  EVP_PKEY* PrivateKey() const { return _key.get(); }
  /// The certificate as PEM text, for a client's CA file.
  std::string Pem() const;

 private:
  std::unique_ptr<X509, X509Free> _cert;
  std::unique_ptr<EVP_PKEY, PkeyFree> _key;
};

}  // namespace engine::test
