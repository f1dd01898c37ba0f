/*
 * Gives TLS tests a server identity and matching client contexts without any fixed key on disk.
 * The constructor makes a key, fills in and signs a certificate, and keeps both as PEM text and as
 * files. A server loads the files by path, while client_context() uses the text in memory. The
 * files last only as long as the object, so it must outlive whatever still has to read them.
 */
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <boost/asio/buffer.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/test_support.h"

namespace koravent::services::testing {

// A self-signed certificate for 127.0.0.1 and its key, made fresh and written as PEM files into
// a temporary folder that goes with it.
class TestCertificate {
 public:
  TestCertificate() {
    // The unique_ptrs free both OpenSSL objects when a later step throws.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), X509_free);
    if (!key || !certificate) throw std::runtime_error("cannot make a test key");
    // The version field counts from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    // Validity starts an hour in the past and ends a day ahead, so the certificate is valid at
    // once.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 3600);
    X509_set_pubkey(certificate.get(), key.get());
    // This pointer belongs to the certificate: the entry added through it changes the certificate
    // in place, and it must not be freed.
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // The name is copied, so this has to follow the CN entry. Issuer equal to subject makes the
    // certificate self-signed.
    X509_set_issuer_name(certificate.get(), name);
    X509V3_CTX extensions;
    X509V3_set_ctx_nodb(&extensions);
    X509V3_set_ctx(&extensions, certificate.get(), certificate.get(), nullptr, nullptr, 0);
    // The check for an IP address reads this extension and not the CN, so without it
    // client_context() would refuse the server.
    X509_EXTENSION* address =
        X509V3_EXT_conf_nid(nullptr, &extensions, NID_subject_alt_name, "IP:127.0.0.1");
    // Signing comes last because the signature covers all fields set before. X509_add_ext stores a
    // copy, so the extension is freed on both paths; freeing null does nothing.
    if (address == nullptr || X509_add_ext(certificate.get(), address, -1) != 1 ||
        X509_sign(certificate.get(), key.get(), EVP_sha256()) == 0) {
      X509_EXTENSION_free(address);
      throw std::runtime_error("cannot sign the test certificate");
    }
    X509_EXTENSION_free(address);

    certificate_pem_ = to_pem([&](BIO* out) { return PEM_write_bio_X509(out, certificate.get()); });
    // The null cipher writes the key unencrypted, so it loads without a passphrase.
    key_pem_ = to_pem([&](BIO* out) {
      return PEM_write_bio_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    app::testing::write_text(certificate_path(), certificate_pem_);
    app::testing::write_text(key_path(), key_pem_);
  }

  std::filesystem::path certificate_path() const { return folder_.path() / "certificate.pem"; }
  std::filesystem::path key_path() const { return folder_.path() / "key.pem"; }
  const std::string& certificate_pem() const { return certificate_pem_; }

  // A client's context whose only trust anchor is this certificate, checking that the server
  // is 127.0.0.1.
  boost::asio::ssl::context client_context() const {
    boost::asio::ssl::context context(boost::asio::ssl::context::tls_client);
    context.add_certificate_authority(boost::asio::buffer(certificate_pem_));
    context.set_verify_mode(boost::asio::ssl::verify_peer);
    context.set_verify_callback(boost::asio::ssl::host_name_verification("127.0.0.1"));
    return context;
  }

 private:
  // The callable gets a memory BIO and must return 1 for success, as the PEM_write_bio functions
  // do.
  template <class Write>
  static std::string to_pem(Write write) {
    std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), BIO_free);
    if (!out || write(out.get()) != 1) throw std::runtime_error("cannot write PEM");
    char* data = nullptr;
    // The data still belongs to the BIO, so it is copied into the string before the BIO is freed.
    const long size = BIO_get_mem_data(out.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
  }

  app::testing::TempFolder folder_;
  std::string certificate_pem_;
  std::string key_pem_;
};

// A client's context that trusts nothing: every server certificate fails its check.
inline boost::asio::ssl::context untrusting_client_context() {
  // No authority is added and no default paths are loaded, so a chain finds no anchor.
  boost::asio::ssl::context context(boost::asio::ssl::context::tls_client);
  context.set_verify_mode(boost::asio::ssl::verify_peer);
  return context;
}

}  // namespace koravent::services::testing
