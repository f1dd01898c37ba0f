/*
 * Builds the TLS server context in steps that each end in their own message for the operator: read
 * both files, set the protocol floor, load the chain, load the key, match the two. The context is
 * returned only when all of them succeeded.
 */
#include "server/tls_context.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <boost/asio/buffer.hpp>

#include "base/read_file.h"

namespace koravent::server {

namespace ssl = boost::asio::ssl;

Result<ssl::context> make_tls_server_context(const TlsFiles& files) {
  // Both files are read before OpenSSL is involved, so an unreadable file is told apart from one
  // with the wrong content.
  const auto chain = read_whole_file(files.certificate);
  if (!chain) return fail("the TLS certificate " + files.certificate + " cannot be read");
  const auto key = read_whole_file(files.key);
  if (!key) return fail("the TLS key " + files.key + " cannot be read");

  ssl::context context(ssl::context::tls_server);
  context.set_options(ssl::context::default_workarounds | ssl::context::single_dh_use);
  // OpenSSL returns 1 on success here.
  if (SSL_CTX_set_min_proto_version(context.native_handle(), TLS1_2_VERSION) != 1) {
    return fail("this OpenSSL cannot limit TLS to version 1.2 or later");
  }

  boost::system::error_code error;
  context.use_certificate_chain(boost::asio::buffer(*chain), error);
  if (error) {
    return fail("the TLS certificate " + files.certificate + " holds no PEM certificate chain");
  }
  // The certificate goes first: OpenSSL then refuses a key of the certificate's type that
  // does not belong to it, which the check below also catches for any other key.
  context.use_private_key(boost::asio::buffer(*key), ssl::context::pem, error);
  const bool key_read = !error;
  // A mismatch reported while loading means the key was readable but belongs elsewhere, so it
  // passes on to the message below instead of being called no PEM key.
  if (!key_read &&
      ERR_GET_REASON(static_cast<unsigned long>(error.value())) != X509_R_KEY_VALUES_MISMATCH) {
    return fail("the TLS key " + files.key + " holds no PEM private key");
  }
  // When loading already found the mismatch, the check is skipped and the same message is given.
  if (!key_read || SSL_CTX_check_private_key(context.native_handle()) != 1) {
    return fail("the TLS key " + files.key + " does not belong to the certificate " +
                files.certificate);
  }
  return context;
}

}  // namespace koravent::server
