#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace koravent::shell {

// Checks a release archive against a minisign signature before anything of it is used.
//   public_key: base64 of the two-line public key file.
//   signature:  base64 of the .minisig file; "Ed" signs the file itself, "ED" its BLAKE2b-512.
// Passes only when the key ids are equal, both the file signature and the global signature
// over signature and trusted comment hold, and the trusted comment is exactly
// `expected_comment`, so an old archive cannot pass under a newer version's name.
Result<Done> check_minisign(std::string_view archive, std::string_view public_key,
                            std::string_view signature, std::string_view expected_comment);

// The trusted comment a release archive of `version` carries.
std::string release_comment(std::string_view version);

}  // namespace koravent::shell
