/*
 * Decides whether a caller may use a room of an organisation, from the account service's list of
 * the caller's memberships. The check made here starts the call and hands its outcome to
 * organisation_verdict(), which depends on nothing but its two arguments. The first entry with the
 * wanted id settles the verdict, and later entries are not looked at.
 */
#include "services/relay/organisation_check.h"

#include <boost/json/parse.hpp>

namespace koravent::relay {

OrganisationVerdict organisation_verdict(const Result<AccountServiceAnswer>& answer,
                                         std::string_view organisation) {
  if (!answer.ok()) return OrganisationVerdict::Unavailable;
  const unsigned status = answer.value().status;
  if (status == 401 || status == 403) return OrganisationVerdict::SignedOut;
  if (status != 200) return OrganisationVerdict::Unavailable;
  boost::system::error_code error;
  const auto memberships = boost::json::parse(answer.value().body, error);
  if (error || !memberships.is_array()) return OrganisationVerdict::Unavailable;
  for (const auto& membership : memberships.get_array()) {
    const auto* fields = membership.if_object();
    // An entry that is not an object spoils the list, but one without a string id is merely
    // skipped. The ids are compared exactly, so a difference in case is no match.
    if (fields == nullptr) return OrganisationVerdict::Unavailable;
    const auto* id = fields->if_contains("organisation_id");
    if (id == nullptr || !id->is_string() || id->get_string() != organisation) continue;
    const auto* role = fields->if_contains("role");
    if (role == nullptr || !role->is_string()) return OrganisationVerdict::Unavailable;
    // Only "viewer" is turned away here; "planner", like every other role string, is allowed.
    return role->get_string() == "viewer" ? OrganisationVerdict::Forbidden
                                          : OrganisationVerdict::Allowed;
  }
  // An empty list ends here too.
  return OrganisationVerdict::Forbidden;
}

OrganisationCheck make_organisation_check(std::shared_ptr<const AccountServiceClient> client) {
  return [client = std::move(client)](std::string token, std::string organisation,
                                      std::function<void(OrganisationVerdict)> done) {
    client->call_procedure("list_my_organisations", token, "{}",
                           [organisation = std::move(organisation),
                            done = std::move(done)](Result<AccountServiceAnswer> answer) {
                             done(organisation_verdict(answer, organisation));
                           });
  };
}

}  // namespace koravent::relay
