/*
 * Serves the browser pages behind mailed account links: the confirmation link, the password reset
 * page and their script and stylesheet. Opening a link with GET only looks it up and shows a form;
 * the form's POST looks it up again and then uses it. A sign-up link needs the password chosen at
 * sign-up, while a recovery link redirects to a reset page with an access token in the address's
 * fragment. There the script sets the new password through the service's own API. No state is kept
 * here between requests: the token travels in the form and the database decides what it is worth.
 */
#include "services/accounts/pages/account_pages.h"

#include <boost/json/parse.hpp>
#include <boost/url/parse.hpp>

#include "server/html_text.h"
#include "services/accounts/api/request_query.h"
#include "services/accounts/auth/auth_call.h"
#include "services/accounts/auth/password_reset.h"
#include "services/accounts/auth/session_tokens.h"
#include "services/accounts/auth/sign_up_confirmation.h"
#include "services/accounts/database/database_errors.h"
#include "services/accounts/pages/link_redirects.h"
#include "services/service_common/json_text.h"

namespace koravent::accounts {

namespace http = boost::beast::http;
namespace json = boost::json;
using server::HttpRequest;
using server::HttpResponse;

namespace {

// Shared by a missing, unknown, expired or refused token, so the page does not tell which it was.
constexpr const char* kInvalidLink =
    "This link is invalid or has expired. To set a password and confirm your address, choose "
    "\"Forgot password?\" in Koravent.";
// Goes with status 503, where the link itself may still be good; hence the advice to open it
// again, not to ask for a new one.
constexpr const char* kUnavailable =
    "The account service is temporarily unavailable. Open the link again in a few minutes.";
constexpr const char* kWrongPassword =
    "That is not the password of a sign-up of this address. Enter the password you chose when "
    "you signed up. If you do not remember it, choose \"Forgot password?\" in Koravent to set a "
    "new password: that confirms the address too.";
constexpr const char* kConfirmed = "Your email address is confirmed. You can return to Koravent.";
// Starts with a space because it is appended to kConfirmed.
constexpr const char* kInviteAgain =
    " Anyone who had a place in your workspace, or an invitation to it, before the address was "
    "confirmed has lost it: invite them again from Settings.";

// Served as a file of its own, because the pages' Content-Security-Policy allows no inline styles.
// The same holds for the script below.
constexpr const char* kStyle =
    R"(body{margin:0;font:16px/1.5 system-ui,sans-serif;background:#f4f5f7;color:#1c1f24}
main{max-width:28rem;margin:4rem auto;padding:2rem;background:#fff;border-radius:12px;box-shadow:0 1px 4px #0002}
.brand{font-weight:700;letter-spacing:.04em;color:#3b5bdb;margin:0 0 1rem}
h1{font-size:1.4rem;margin:0 0 1rem}
label{display:block;margin:1rem 0 .25rem;font-weight:600}
input{box-sizing:border-box;width:100%;padding:.6rem;font:inherit;border:1px solid #c4c8d0;border-radius:8px}
button{margin-top:1.25rem;padding:.65rem 1.2rem;font:inherit;font-weight:600;color:#fff;background:#3b5bdb;border:0;border-radius:8px;cursor:pointer}
button:disabled{opacity:.6}
.message{margin-top:1rem}
[hidden]{display:none}
)";

// Reads the recovery token from the address's fragment (never sent to any server), removes it
// from the address bar, and sets the new password with it.
constexpr const char* kResetScript = R"("use strict";
const fragment = new URLSearchParams(location.hash.slice(1));
const token = fragment.get("access_token");
const isRecovery = fragment.get("type") === "recovery";
history.replaceState(null, "", location.pathname);
const form = document.getElementById("reset");
const message = document.getElementById("message");
const show = (text) => { message.textContent = text; };
if (!token || !isRecovery) {
  form.hidden = true;
  show("Open this page from the password reset email. To get a new one, choose \"Forgot password?\" in Koravent.");
} else {
  form.addEventListener("submit", async (event) => {
    event.preventDefault();
    const password = form.elements.password.value;
    if (password.length < 8) return show("Password should be at least 8 characters.");
    if (password !== form.elements.repeat.value) return show("The two passwords are not the same.");
    const button = form.querySelector("button");
    button.disabled = true;
    show("Saving…");
    try {
      const answer = await fetch("/auth/v1/user", {
        method: "PUT",
        headers: {
          apikey: document.querySelector('meta[name="koravent-apikey"]').content,
          authorization: "Bearer " + token,
          "content-type": "application/json",
        },
        body: JSON.stringify({ password }),
      });
      const body = await answer.json().catch(() => ({}));
      if (answer.ok) {
        form.hidden = true;
        show("Your password is changed. Return to Koravent and sign in with it." +
          (body.removed > 0
            ? " Anyone who had a place in your workspace, or an invitation to it, before the address was confirmed has lost it: invite them again from Settings."
            : ""));
        return;
      }
      show(body.msg || body.message || "The password could not be changed.");
    } catch {
      show("The account service could not be reached. Try again.");
    }
    button.disabled = false;
  });
}
)";

// The address of the confirmation page carries the token in its query, and its form holds it too:
// no-referrer keeps it out of requests to other addresses, and no-store keeps the page out of
// caches. Scripts, styles and fetches are limited to this origin, so anything inline added to a
// page would be blocked. The form-action list depends on the settings because the confirmation
// POST may answer with a redirect elsewhere, and some browsers apply form-action to such redirects
// too.
void add_page_headers(const ApiContext& context, HttpResponse& response) {
  response.set("Content-Security-Policy",
               "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
               "img-src 'self'; base-uri 'none'; frame-ancestors 'none'; form-action " +
                   form_action_sources(context.settings));
  response.set(http::field::cache_control, "no-store");
  response.set("Referrer-Policy", "no-referrer");
  response.set("X-Content-Type-Options", "nosniff");
  response.set("X-Frame-Options", "DENY");
}

// The type must be right, as nosniff makes browsers refuse a script or stylesheet sent under
// another one. The 11 is Beast's way to write HTTP/1.1.
HttpResponse asset(const ApiContext& context, const char* type, std::string body) {
  HttpResponse response{http::status::ok, 11};
  response.set(http::field::content_type, type);
  response.body() = std::move(body);
  add_page_headers(context, response);
  // Sets the length from the body, so it has to follow the body's assignment.
  response.prepare_payload();
  return response;
}

// The title is escaped here, but content and head go in as they are: callers must pass text from
// requests or the database through html_text first.
HttpResponse page(const ApiContext& context, unsigned status, const std::string& title,
                  const std::string& content, const std::string& head = "") {
  HttpResponse response{static_cast<http::status>(status), 11};
  response.set(http::field::content_type, "text/html; charset=utf-8");
  response.body() =
      "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<meta name=\"referrer\" content=\"no-referrer\">" +
      head + "<title>" + server::html_text(title) +
      " · Koravent</title><link rel=\"stylesheet\" href=\"/account/page.css\"></head>\n"
      "<body><main><p class=\"brand\">Koravent</p><h1>" +
      server::html_text(title) + "</h1>\n" + content + "</main></body></html>\n";
  add_page_headers(context, response);
  response.prepare_payload();
  return response;
}

// The heading follows the status: 200 gives "Done", while 400 and 503 give "This link cannot be
// used". The text is escaped here, so callers pass it plain.
HttpResponse notice(const ApiContext& context, unsigned status, const std::string& text) {
  return page(context, status, status < 400 ? "Done" : "This link cannot be used",
              "<p>" + server::html_text(text) + "</p>");
}

// With 303 the browser fetches the new address with GET, so the posted token and password are not
// sent on to it. The location is used unchecked; callers pass one that allowed_redirect has
// accepted or the service's own reset page. It may carry an access token, hence no-store here too.
HttpResponse see_other(const std::string& location) {
  HttpResponse response{http::status::see_other, 11};
  response.set(http::field::location, location);
  response.set(http::field::cache_control, "no-store");
  response.set("Referrer-Policy", "no-referrer");
  response.prepare_payload();
  return response;
}

// What a usable link is for and whose address it proves ({purpose, email}); none for a link
// that cannot be used.
DbResult<std::optional<json::object>> link_view(const ApiContext& context,
                                                const std::string& token) {
  // The query gets the token's hash, not the token itself. The lookup has to leave the link
  // usable, as it runs for the GET and again for the POST before the link is used.
  auto view =
      auth_call(context, "select auth.email_link_view($1)::text", {stored_token_hash(token)});
  if (!view.ok()) return view.error();
  // An empty answer is not an error: it means no usable link, which callers answer with 400, while
  // a failed call gets 503.
  if (view.value().empty()) return std::optional<json::object>();
  return std::optional<json::object>(services::object_of(view.value()));
}

// The token comes from the request, so it is escaped before it goes into the attribute; a quote in
// it would otherwise end the value early.
std::string token_field(const std::string& token) {
  return "<input type=\"hidden\" name=\"token\" value=\"" + server::html_text(token) + "\">";
}

// The sign-up link's page: the password chosen at sign-up proves, with the mailbox, whose the
// account is. `message` says why it is shown again.
HttpResponse password_form(const ApiContext& context, unsigned status, const std::string& token,
                           const std::string& email, const std::string& message = "") {
  // The token goes back into the form so that another try needs no new mail, but a password typed
  // before is not repeated. The first showing passes no message and so has no alert paragraph.
  return page(context, status, "Confirm your email address",
              "<p>Enter the password you chose when you signed up for Koravent with " +
                  server::html_text(email) +
                  ", then press the button.</p>"
                  "<form method=\"post\" action=\"/account/confirm\">" +
                  token_field(token) +
                  "<label for=\"password\">Password</label>"
                  "<input id=\"password\" name=\"password\" type=\"password\" "
                  "autocomplete=\"current-password\" required>"
                  "<button type=\"submit\">Confirm my email address</button></form>" +
                  (message.empty() ? std::string()
                                   : "<p class=\"message\" role=\"alert\">" +
                                         server::html_text(message) + "</p>"));
}

// Calls neither use_recovery_link nor confirm_sign_up: mail programs and scanners often fetch
// links in advance, and such a GET must not spend the link. Only pressing the button, a POST, does
// that.
HttpResponse link_page(const ApiContext& context, const std::string& target) {
  const auto token = query_value(target, "token");
  if (!token || token->empty()) return notice(context, 400, kInvalidLink);
  auto view = link_view(context, *token);
  if (!view.ok()) return notice(context, 503, kUnavailable);
  if (!view.value()) return notice(context, 400, kInvalidLink);
  const json::object& link = *view.value();
  const std::string purpose = services::text_field(link, "purpose").value_or("");
  if (purpose == "signup") {
    return password_form(context, 200, *token, services::text_field(link, "email").value_or(""));
  }
  if (purpose == "recovery") {
    return page(context, 200, "Reset your password",
                "<p>Press the button to choose a new password for your Koravent account.</p>"
                "<form method=\"post\" action=\"/account/confirm\">" +
                    token_field(*token) +
                    "<button type=\"submit\">Choose a new password</button></form>");
  }
  // A purpose this page has no form for is treated like an unusable link.
  return notice(context, 400, kInvalidLink);
}

HttpResponse use_recovery_link(const ApiContext& context, const std::string& token) {
  auto used =
      auth_call(context, "select auth.use_recovery_link($1)::text", {stored_token_hash(token)});
  if (!used.ok()) {
    // Separates trouble on the service's side from a refused link: a refusal with status 500
    // becomes 503 with the advice to try later, one with status 403 becomes 400 and the
    // invalid-link text.
    return used.error().unavailable || refusal_of(used.error()).status >= 500
               ? notice(context, 503, kUnavailable)
               : notice(context, 400, kInvalidLink);
  }
  const json::object link = services::object_of(used.value());
  // Checked again on use: the allow-list may have shrunk since the mail left.
  const auto redirect =
      allowed_redirect(context.settings, services::text_field(link, "redirect_to").value_or(""));
  // An address the allow-list no longer accepts is replaced by the service's own reset page. The
  // token stands after the #, a part browsers do not send to servers, so it stays out of request
  // logs. kResetScript reads access_token and type under these very names and refuses a type other
  // than recovery.
  return see_other(redirect.value_or(own_reset_page(context.settings)) +
                   "#access_token=" + recovery_access_token(context, link) +
                   "&type=recovery&expires_in=" + std::to_string(kRecoveryTokenLife.count()));
}

HttpResponse confirm_with_password(const ApiContext& context, const std::string& token,
                                   const std::string& email,
                                   const std::optional<std::string>& password,
                                   const std::string& client) {
  // The form's "required" binds only browsers, so an absent or empty password is caught here,
  // before confirm_sign_up is called.
  if (!password || password->empty()) {
    return password_form(context, 400, token, email,
                         "Enter the password you chose when you signed up.");
  }
  const Confirmation confirmation = confirm_sign_up(context, token, *password, client);
  // Every outcome but confirmed returns from inside the switch, so the code after it can rely on a
  // confirmed address.
  switch (confirmation.outcome) {
    case Confirmation::Outcome::confirmed:
      break;
    case Confirmation::Outcome::wrong_password:
      // Shows the form again with the same token, so a mistyped password can be corrected at once.
      return password_form(context, 400, token, email, kWrongPassword);
    case Confirmation::Outcome::invalid_link:
      return notice(context, 400, kInvalidLink);
    case Confirmation::Outcome::refused:
      // Too many tries is something the person can wait out, so the form stays, with the refusal's
      // own sentence. Other refusals are shown as the service being unavailable.
      if (confirmation.refusal.status == 429) {
        return password_form(context, 429, token, email, confirmation.refusal.sentence);
      }
      return notice(context, 503, kUnavailable);
  }
  // Checked again on use: the allow-list may have shrunk since the mail left. Where the proof
  // took places back, the owner must hear it: the service's own page says so.
  const auto redirect = allowed_redirect(context.settings, confirmation.redirect_to);
  // With removed at 0 an allowed redirect is followed. With removed at 2 it is passed over, even
  // if allowed, and the page below adds kInviteAgain. Without an allowed redirect the page is
  // shown in both cases.
  if (redirect && confirmation.removed == 0) return see_other(*redirect);
  return notice(context, 200,
                std::string(kConfirmed) + (confirmation.removed > 0 ? kInviteAgain : ""));
}

HttpResponse use_link(const ApiContext& context, const HttpRequest& request,
                      const std::string& client) {
  // Taken from the posted body, where token_field put it, not from the address.
  const auto token = form_value(request.body(), "token");
  if (!token || token->empty()) return notice(context, 400, kInvalidLink);
  // Looked up afresh, as the link may have expired or been used while the form stood open. Purpose
  // and email come from this answer and not from the form, so editing the form cannot turn a
  // sign-up link into a recovery.
  auto view = link_view(context, *token);
  if (!view.ok()) return notice(context, 503, kUnavailable);
  if (!view.value()) return notice(context, 400, kInvalidLink);
  const std::string purpose = services::text_field(*view.value(), "purpose").value_or("");
  if (purpose == "recovery") return use_recovery_link(context, *token);
  return confirm_with_password(context, *token,
                               services::text_field(*view.value(), "email").value_or(""),
                               form_value(request.body(), "password"), client);
}

// The ids "reset" and "message", the field names "password" and "repeat" and the meta name are all
// looked up by kResetScript and must change together with it. The form has no action because the
// script handles the submit. The script element stands last so that the elements it looks up
// already exist, and the minimum of 8 matches the script's own check.
HttpResponse reset_page(const ApiContext& context) {
  return page(context, 200, "Choose a new password",
              "<form id=\"reset\"><label for=\"password\">New password</label>"
              "<input id=\"password\" name=\"password\" type=\"password\" "
              "autocomplete=\"new-password\" minlength=\"8\" required>"
              "<label for=\"repeat\">New password again</label>"
              "<input id=\"repeat\" name=\"repeat\" type=\"password\" "
              "autocomplete=\"new-password\" required>"
              "<button type=\"submit\">Set new password</button></form>"
              "<p id=\"message\" class=\"message\" role=\"status\"></p>"
              "<script src=\"/account/reset-password.js\"></script>",
              "<meta name=\"koravent-apikey\" content=\"" +
                  server::html_text(context.settings.public_key) + "\">");
}

}  // namespace

// Looks at the raw target, query included. A target shorter than the prefix is simply unequal,
// since substr cuts the count to what is there.
bool is_account_page(std::string_view target) {
  return target.substr(0, kAccountPagesPrefix.size()) == kAccountPagesPrefix;
}

HttpResponse handle_account_page(const ApiContext& context, const HttpRequest& request,
                                 const std::string& client) {
  // Only the path picks the page: "/account/confirm?token=abc" gives "/account/confirm", and
  // link_page gets the whole target to read the query itself. A target that cannot be parsed
  // leaves the path empty and ends in the 404 below.
  auto url = boost::urls::parse_origin_form(request.target());
  const std::string path = url ? std::string(url->path()) : "";
  const auto method = request.method();
  if (path == "/account/confirm" && method == http::verb::get) {
    return link_page(context, std::string(request.target()));
  }
  if (path == "/account/confirm" && method == http::verb::post) {
    return use_link(context, request, client);
  }
  // HEAD is accepted for these three addresses, which use no link; a HEAD for /account/confirm
  // falls through to the 404.
  if (method == http::verb::get || method == http::verb::head) {
    if (path == "/account/reset-password") return reset_page(context);
    if (path == "/account/reset-password.js") {
      return asset(context, "text/javascript; charset=utf-8", kResetScript);
    }
    if (path == "/account/page.css") return asset(context, "text/css; charset=utf-8", kStyle);
  }
  // Also the answer for a known path with another method, such as a PUT to /account/confirm.
  return page(context, 404, "Page not found", "<p>There is no page at this address.</p>");
}

}  // namespace koravent::accounts
