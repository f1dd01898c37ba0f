/*
 * Verifies an archive against a minisign key and signature with libsodium. Key and signature each
 * arrive as base64 of a text file whose lines hold base64 again, so from_base64 and lines_of are
 * used on the outer text first, and read_public_key and read_signature then split the binary
 * fields. check_minisign compares key ids, then checks the file signature, the global signature
 * and the trusted comment. Every failure gives the same message, whichever step it came from.
 */
#include "shell/updater/minisign_check.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "shell/updater/release_offer.h"

namespace koravent::shell {
namespace {

constexpr std::string_view kRefused = "The update's signature is not valid.";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr std::size_t kKeyIdBytes = 8;

using Bytes = std::vector<unsigned char>;

std::optional<Bytes> from_base64(std::string_view text) {
  // Four characters make three bytes, and the extra 3 cover the rounded-down division: 56
  // characters get 45 bytes of room for 42 decoded.
  Bytes bytes(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  // Given `end`, libsodium stops at a character it cannot decode instead of failing, so the
  // comparison with the text's end is what refuses trailing characters.
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                        &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

// The view points into `bytes`, which must outlive it and the lines cut from it.
std::string_view as_text(const Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The lines of a minisign file, without their line ends ("\n" or "\r\n").
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // Without this break an unterminated last line would repeat forever, since npos + 1 is 0 and
    // nothing would be removed.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

struct PublicKey {
  std::array<unsigned char, kKeyIdBytes> id{};
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key{};
};

std::optional<PublicKey> read_public_key(std::string_view encoded_file) {
  const auto file = from_base64(encoded_file);
  if (!file) return std::nullopt;
  const auto lines = lines_of(as_text(*file));
  if (lines.size() < 2) return std::nullopt;
  const auto raw = from_base64(lines[1]);
  // The layout is a 2-byte algorithm mark, the 8-byte key id and the 32-byte key, 42 bytes in all.
  // The first line is a comment and is not looked at.
  if (!raw || raw->size() != 2 + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES) return std::nullopt;
  if ((*raw)[0] != 'E' || (*raw)[1] != 'd') return std::nullopt;
  PublicKey key;
  std::copy_n(raw->begin() + 2, kKeyIdBytes, key.id.begin());
  std::copy_n(raw->begin() + 2 + kKeyIdBytes, key.key.size(), key.key.begin());
  return key;
}

struct SignatureFile {
  bool prehashed = false;
  std::array<unsigned char, kKeyIdBytes> key_id{};
  std::array<unsigned char, crypto_sign_BYTES> signature{};
  // Points into the text given to read_signature, so that text must stay alive while this is used.
  std::string_view trusted_comment;
  std::array<unsigned char, crypto_sign_BYTES> global_signature{};
};

std::optional<SignatureFile> read_signature(std::string_view text) {
  const auto lines = lines_of(text);
  if (lines.size() < 4 || !lines[2].starts_with(kTrustedPrefix)) return std::nullopt;
  const auto raw = from_base64(lines[1]);
  const auto global = from_base64(lines[3]);
  if (!raw || raw->size() != 2 + kKeyIdBytes + crypto_sign_BYTES) return std::nullopt;
  if (!global || global->size() != crypto_sign_BYTES) return std::nullopt;
  // The second letter's case selects the mode: 'd' for a signature over the file itself, 'D' for
  // one over its hash.
  if ((*raw)[0] != 'E' || ((*raw)[1] != 'd' && (*raw)[1] != 'D')) return std::nullopt;
  SignatureFile file;
  file.prehashed = (*raw)[1] == 'D';
  std::copy_n(raw->begin() + 2, kKeyIdBytes, file.key_id.begin());
  std::copy_n(raw->begin() + 2 + kKeyIdBytes, crypto_sign_BYTES, file.signature.begin());
  file.trusted_comment = lines[2].substr(kTrustedPrefix.size());
  std::copy(global->begin(), global->end(), file.global_signature.begin());
  return file;
}

bool verify(const unsigned char* message, std::size_t length,
            const std::array<unsigned char, crypto_sign_BYTES>& signature, const PublicKey& key) {
  return crypto_sign_verify_detached(signature.data(), message, length, key.key.data()) == 0;
}

}  // namespace

// For "1.4.0" this gives "koravent 1.4.0 " followed by the platform name. The comparison is exact,
// so spacing and order must match what was signed.
std::string release_comment(std::string_view version) {
  return "koravent " + std::string(version) + " " + std::string(kReleasePlatform);
}

Result<Done> check_minisign(std::string_view archive, std::string_view public_key,
                            std::string_view signature, std::string_view expected_comment) {
  // A repeated call returns 1, so only a negative result is a failure.
  if (sodium_init() < 0) return fail(std::string(kRefused));
  const auto key = read_public_key(public_key);
  const auto signature_text = from_base64(signature);
  if (!key || !signature_text) return fail(std::string(kRefused));
  const auto file = read_signature(as_text(*signature_text));
  // The id only tells which key was meant; the signature checks below decide.
  if (!file || file->key_id != key->id) return fail(std::string(kRefused));

  const auto* bytes = reinterpret_cast<const unsigned char*>(archive.data());
  bool file_signed = false;
  if (file->prehashed) {
    // The full 64 bytes are needed, because the signature covers the whole BLAKE2b-512 hash.
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash(hash.data(), hash.size(), bytes, archive.size(), nullptr, 0);
    file_signed = verify(hash.data(), hash.size(), file->signature, *key);
  } else {
    file_signed = verify(bytes, archive.size(), file->signature, *key);
  }
  if (!file_signed) return fail(std::string(kRefused));

  // The global signature covers the 64 raw signature bytes followed by the comment without its
  // prefix, which ties the comment to this very signature.
  Bytes global_message(file->signature.begin(), file->signature.end());
  global_message.insert(global_message.end(), file->trusted_comment.begin(),
                        file->trusted_comment.end());
  if (!verify(global_message.data(), global_message.size(), file->global_signature, *key) ||
      file->trusted_comment != expected_comment) {
    return fail(std::string(kRefused));
  }
  return Done{};
}

}  // namespace koravent::shell
