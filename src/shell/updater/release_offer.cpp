/*
 * Reads a release description in JSON and decides whether it offers this platform something newer
 * than the running version. Unreadable input is a failure, while no newer version or no build for
 * kReleasePlatform is a success holding an empty optional. Otherwise the fields are copied into a
 * ReleaseOffer.
 */
#include "shell/updater/release_offer.h"

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include "shell/updater/release_version.h"

namespace koravent::shell {
namespace {

namespace json = boost::json;

constexpr std::string_view kUnreadable = "The release information could not be read.";

// Null for a missing key and for a value of another kind; the pointer is into `object`, which must
// outlive it.
const json::string* string_at(const json::object& object, std::string_view key) {
  const auto* value = object.if_contains(key);
  return value != nullptr && value->is_string() ? &value->get_string() : nullptr;
}

// Absent and null both mean "not given"; any other kind is unreadable.
Result<std::optional<std::string>> optional_text(const json::object& object, std::string_view key) {
  const auto* value = object.if_contains(key);
  if (value == nullptr || value->is_null()) return std::optional<std::string>();
  if (!value->is_string()) return fail(std::string(kUnreadable));
  return std::optional<std::string>(std::string(value->get_string()));
}

}  // namespace

Result<std::optional<ReleaseOffer>> read_release_offer(std::string_view release_json,
                                                       std::string_view running_version) {
  boost::system::error_code error;
  const auto parsed = json::parse(release_json, error);
  if (error || !parsed.is_object()) return fail(std::string(kUnreadable));
  const auto& release = parsed.get_object();

  const auto* version_text = string_at(release, "version");
  if (version_text == nullptr) return fail(std::string(kUnreadable));
  const auto offered = parse_release_version(*version_text);
  const auto running = parse_release_version(running_version);
  if (!offered || !running) return fail(std::string(kUnreadable));
  auto notes = optional_text(release, "notes");
  auto published = optional_text(release, "publishedAt");
  // Checked before the versions are compared, so malformed notes or dates are a failure even for
  // an older release.
  if (!notes || !published) return fail(std::string(kUnreadable));

  const auto* downloads = release.if_contains("downloads");
  // Absent downloads mean no build, but a null value here is a failure, unlike in optional_text.
  if (downloads != nullptr && !downloads->is_object()) return fail(std::string(kUnreadable));
  const auto* build =
      downloads != nullptr ? downloads->get_object().if_contains(kReleasePlatform) : nullptr;
  // An equal version compares as 0 and is not offered. The build's own fields are read only after
  // this, so a malformed build of an older release is not reported.
  if (compare_precedence(*offered, *running) <= 0 || build == nullptr) {
    return std::optional<ReleaseOffer>();
  }
  if (!build->is_object()) return fail(std::string(kUnreadable));
  const auto* url = string_at(build->get_object(), "url");
  const auto* signature = string_at(build->get_object(), "signature");
  if (url == nullptr || signature == nullptr) return fail(std::string(kUnreadable));

  return std::optional<ReleaseOffer>(
      ReleaseOffer{std::string(*version_text), std::move(notes).value(),
                   std::move(published).value(), std::string(*url), std::string(*signature)});
}

}  // namespace koravent::shell
