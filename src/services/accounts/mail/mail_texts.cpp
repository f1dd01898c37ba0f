/*
 * Reads the JSON of a claimed outbox row into an OutboxMail and writes the mail that belongs to
 * its kind. read_outbox_mail runs first and cleans names of line breaks as it stores them, so the
 * text builders can insert them as they are. compose_mail then picks the builder by kind, and
 * passes a link made from the public address and the row's token to those that need one.
 */
#include "services/accounts/mail/mail_texts.h"

#include <boost/json/parse.hpp>

#include "server/unicode_text.h"
#include "services/service_common/json_text.h"

namespace koravent::accounts {

namespace json = boost::json;

namespace {

// A field without a value becomes an empty string, so later code tests for empty text instead of
// an optional.
std::string text_at(const json::object& object, const char* key) {
  return services::text_field(object, key).value_or("");
}

// A name someone chose (a workspace's, an inviter's address) stays on its line of the mail: a
// line break in it cannot write lines of its own into the text.
std::string name_at(const json::object& object, const char* key) {
  return server::one_line(text_at(object, key));
}

// The text before it ends in a line break, and the leading one here adds the blank line above the
// signature.
const char* kSignature = "\nKoravent\n";

// The link stands alone between blank lines, so no punctuation touches it. The 24 hours are only
// wording here and have to be kept in step with the real lifetime of the token.
MailMessage confirmation(const OutboxMail& mail, const std::string& link) {
  return {mail.recipient, "Confirm your email address for Koravent",
          "Hello,\n\n"
          "A Koravent account was created with this email address. To confirm that the address "
          "is yours, open this link and enter the password you chose when you signed up:\n\n" +
              link +
              "\n\n"
              "The link works once and for 24 hours, with the password of any sign-up of this "
              "address in that time. If you do not remember the password, choose \"Forgot "
              "password?\" in Koravent instead. Until the address is confirmed, nobody can sign "
              "in to the account.\n\n"
              "If you did not create this account, ignore this email: without this link the "
              "account cannot be used.\n" +
              kSignature};
}

// As in confirmation, the one hour is wording only and has to match the token's real lifetime.
MailMessage recovery(const OutboxMail& mail, const std::string& link) {
  return {mail.recipient, "Reset your Koravent password",
          "Hello,\n\n"
          "Someone asked to reset the password of the Koravent account for this email address. "
          "Open this link to choose a new password:\n\n" +
              link +
              "\n\n"
              "The link works once and for one hour. Setting a new password signs the account "
              "out on every computer, and confirms the address if it was not confirmed yet.\n\n"
              "If you did not ask for this, ignore this email: your password stays as it is.\n" +
              kSignature};
}

// Carries no link: the invited person accepts inside the application after signing in with this
// address.
MailMessage invitation(const OutboxMail& mail) {
  const std::string who = mail.invited_by.empty() ? "A team owner" : mail.invited_by;
  // The first ten characters of an ISO 8601 time are its date: "2030-05-01T12:00:00Z" gives
  // 2030-05-01. A shorter or empty value drops the whole sentence. The text says UTC, so the
  // database has to supply the time in UTC.
  const std::string until =
      mail.expires_at.size() >= 10
          ? " The invitation expires on " + mail.expires_at.substr(0, 10) + " (UTC)."
          : "";
  return {mail.recipient, "You are invited to " + mail.organisation_name + " on Koravent",
          "Hello,\n\n" + who + " invited you to join the workspace \"" + mail.organisation_name +
              "\" on Koravent as " + mail.role +
              ".\n\n"
              "To accept, open Koravent and sign in with this email address (or create an "
              "account with it and confirm the address from the email we send you). Then open "
              "Settings and choose \"Accept invitation\"." +
              until + "\n\nIf you do not know this team, ignore this email.\n" + kSignature};
}

}  // namespace

// Only the id is required. Every other field keeps its default when missing or, for the numbers
// and the flag, of another type, because an abandoned row carries little more than its id and
// kind.
std::optional<OutboxMail> read_outbox_mail(const std::string& claimed_json) {
  boost::system::error_code error;
  auto value = json::parse(claimed_json, error);
  if (error || !value.is_object()) return std::nullopt;
  const auto& row = value.as_object();
  OutboxMail mail;
  // The id has to be a JSON integer; a quoted "42" or 42.0 makes the row unreadable, since no
  // result could be tied to it.
  if (const auto* id = row.if_contains("id"); id != nullptr && id->is_int64()) {
    mail.id = id->as_int64();
  } else {
    return std::nullopt;
  }
  if (const auto* attempts = row.if_contains("attempts"); attempts && attempts->is_int64()) {
    mail.attempts = static_cast<int>(attempts->as_int64());
  }
  if (const auto* age = row.if_contains("age_seconds"); age && age->is_int64()) {
    mail.age_seconds = age->as_int64();
  }
  if (const auto* abandoned = row.if_contains("abandoned"); abandoned && abandoned->is_bool()) {
    mail.abandoned = abandoned->as_bool();
  }
  mail.kind = text_at(row, "kind");
  mail.lease = text_at(row, "lease");
  mail.recipient = text_at(row, "recipient");
  mail.invited_by = name_at(row, "invited_by");
  mail.expires_at = text_at(row, "expires_at");
  // Token, organisation name and role sit one level deeper, in the payload; without that object
  // they stay empty.
  if (const auto* payload = row.if_contains("payload"); payload && payload->is_object()) {
    mail.token = text_at(payload->as_object(), "token");
    mail.organisation_name = name_at(payload->as_object(), "organisation_name");
    mail.role = name_at(payload->as_object(), "role");
  }
  return mail;
}

std::string link_address(const std::string& public_url, const std::string& token) {
  std::string base = public_url;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/account/confirm?token=" + token;  // base64url needs no escaping
}

std::optional<MailMessage> compose_mail(const OutboxMail& mail, const std::string& public_url) {
  // Invitations are handled before the token check, because they have no token and would be turned
  // away by it.
  if (mail.kind == "organisation_invitation") return invitation(mail);
  // Without a token the link would lead nowhere. MailSender treats the missing message as a
  // refusal, so the row fails for good.
  if (mail.token.empty()) return std::nullopt;
  if (mail.kind == "signup_confirmation") {
    return confirmation(mail, link_address(public_url, mail.token));
  }
  if (mail.kind == "recovery") return recovery(mail, link_address(public_url, mail.token));
  return std::nullopt;
}

}  // namespace koravent::accounts
