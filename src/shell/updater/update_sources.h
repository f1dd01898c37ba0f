#pragma once

#include <string>
#include <string_view>

#include "base/environment.h"

namespace koravent::shell {

// Where release information and archives may come from, and the key they are signed with.
struct UpdateSources {
  std::string endpoint;
  // Base64 of the minisign public key file.
  std::string public_key;
  // Set only in the test executable: every address must then be on loopback (http or https).
  bool loopback_only = false;

  // Whether an address (the release information's, an archive's, a redirect's) may be fetched:
  // https, or with loopback_only http(s) to 127.0.0.1 or ::1 and nothing else.
  bool allows(std::string_view url) const;
};

// The maker's endpoint and key, compiled in. What `koravent` uses.
UpdateSources compiled_in_update_sources();

// The test executable's: KORAVENT_UPDATE_ENDPOINT and KORAVENT_UPDATE_PUBKEY from the
// environment, loopback only. Falls back to the compiled-in values where a variable is unset.
UpdateSources update_sources_for_tests(const EnvLookup& env);

}  // namespace koravent::shell
