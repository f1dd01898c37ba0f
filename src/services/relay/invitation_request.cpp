/*
 * Turns the JSON body of an invitation into checked fields or a sentence saying what to correct.
 * Workspace, email and role are checked in that order, and the first problem ends the reading, so
 * a caller hears of one at a time.
 */
#include "services/relay/invitation_request.h"

#include <algorithm>
#include <array>
#include <boost/json/parse.hpp>
#include <optional>

#include "services/relay/workspace_id.h"
#include "services/service_common/email_address.h"
#include "services/service_common/json_text.h"

namespace koravent::relay {
namespace {

using services::text_field;

// The match is exact: "viewer" passes, "Viewer" does not.
bool invitable_role(std::string_view role) {
  constexpr std::array<std::string_view, 4> roles{"admin", "planner", "operator", "viewer"};
  return std::find(roles.begin(), roles.end(), role) != roles.end();
}

}  // namespace

std::variant<Invitation, InvitationRefusal> read_invitation(std::string_view body) {
  const InvitationRefusal unreadable{"The invitation could not be read."};
  // Tested before parsing, so an oversized body costs no parser work.
  if (body.size() > kInvitationBodyLimit) return unreadable;
  boost::system::error_code error;
  const auto value = boost::json::parse(body, error);
  if (error || !value.is_object()) return unreadable;
  const auto& fields = value.get_object();

  Invitation invitation;
  const auto organisation = text_field(fields, "organisationId");
  // The id kept is the one workspace_id returns, not the raw text.
  auto id = organisation ? workspace_id(*organisation) : std::nullopt;
  if (!id) return InvitationRefusal{"Choose the workspace to invite into."};
  invitation.organisation = std::move(*id);

  const auto email = text_field(fields, "email");
  // Normalised before the check, so the address that is checked is the one that is kept.
  invitation.email = services::normalised_email(email.value_or(""));
  if (!services::is_email_address(invitation.email)) {
    return InvitationRefusal{"Enter a valid email address."};
  }

  const auto role = text_field(fields, "role");
  if (!role || !invitable_role(*role)) return InvitationRefusal{"Choose a valid role."};
  invitation.role = std::string(*role);
  return invitation;
}

}  // namespace koravent::relay
