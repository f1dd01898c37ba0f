#include "services/accounts/database/earlier_migration_texts.h"

#include <utility>

namespace koravent::accounts {

namespace {

// The SHA-256 of each reshaped migration's text as every release before the reshaping applied it
// (each had one text for each version).
constexpr std::pair<int, std::string_view> kEarlierTexts[] = {
    {2, "a787103e225ba9b9d6d9246c0d80897c499d550f95c46c8d0a5481e0e5425d41"},
    {3, "389d19013eca4952d0e5cddb48e6c92aa165574c76ae63e440edad759decfacd"},
    {4, "93c17fba54a6e7fcaa9b986854582dda388ef5fa80b4d206f680dbb2ad347597"},
    {5, "347378e4322a784e8aa8a28faa8f36ca16ca19b197e3f52486bd2673c8f46c6d"},
    {6, "1508bf281acb90d7a10f62bc741d2f76159255b9f884fc3b2e786e1c41c6e625"},
    {7, "220df6de3dec647ed6a2acd44a849de85cbad9e1d9b827e20aa8d165e549e0c8"},
    {8, "a04a17f6c955d992285e4f14396aa9691baff670703b0082b148258f890e158e"},
    {9, "18950adfec86ce76843c69ae0d6b97e282bbdaba7a0222cf709f50d1a7f9db6a"},
};

}  // namespace

bool is_earlier_release_text(int version, std::string_view sha256) {
  for (const auto& [earlier_version, earlier_hash] : kEarlierTexts) {
    if (earlier_version == version && earlier_hash == sha256) return true;
  }
  return false;
}

}  // namespace koravent::accounts
