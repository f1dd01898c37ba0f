/*
 * Answers a browser that follows a mailed link: a confirmation page, the form post that uses the
 * link, and the password form with its script and style. handle_account_page chooses by path and
 * method. Opening the link only asks the database what the token is for; the button's POST is what
 * calls the function that uses it. A recovery link then redirects to a reset page with an access
 * token in the fragment, where the script takes it and sends the new password to the auth API. No
 * state is kept here between requests.
 */
#include "services/accounts/account_pages.h"

#include <boost/json/parse.hpp>
#include <boost/url/parse.hpp>

#include "room/html_text.h"
#include "services/accounts/database_errors.h"
#include "services/accounts/link_redirects.h"
#include "services/accounts/password_reset.h"
#include "services/accounts/request_transaction.h"
#include "services/accounts/session_tokens.h"
#include "services/common/json_text.h"

namespace koravent::accounts {

namespace http = boost::beast::http;
namespace json = boost::json;
using services::HttpRequest;
using services::HttpResponse;

namespace {

// Shared by a missing token, a purpose the pages do not know and a refused use, so the reader is
// not told which of them it was.
constexpr const char* kInvalidLink =
    "This link is invalid or has expired. Ask Koravent for a new one.";
constexpr const char* kUnavailable =
    "The account service is temporarily unavailable. Open the link again in a few minutes.";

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
        show("Your password is changed. Return to Koravent and sign in with it.");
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

// Scripts and styles are allowed from this origin only, and inline ones are blocked, which is why
// the script and the stylesheet have addresses of their own. The form-action sources come from the
// settings because some browsers apply that rule to the redirect after a form post as well: the
// confirm form may be answered with a redirect to another origin, and a source missing here would
// stop it.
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

HttpResponse asset(const ApiContext& context, const char* type, std::string body) {
  HttpResponse response{http::status::ok, 11};
  response.set(http::field::content_type, type);
  response.body() = std::move(body);
  add_page_headers(context, response);
  // Has to follow the assignment of the body, since it sets Content-Length from the body's size.
  response.prepare_payload();
  return response;
}

// The title is escaped here, but content and head go into the page as markup. A caller must pass
// any value it puts into those two through html_text first.
HttpResponse page(const ApiContext& context, unsigned status, const std::string& title,
                  const std::string& content, const std::string& head = "") {
  HttpResponse response{static_cast<http::status>(status), 11};
  response.set(http::field::content_type, "text/html; charset=utf-8");
  response.body() =
      "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<meta name=\"referrer\" content=\"no-referrer\">" +
      head + "<title>" + room::html_text(title) +
      " · Koravent</title><link rel=\"stylesheet\" href=\"/account/page.css\"></head>\n"
      "<body><main><p class=\"brand\">Koravent</p><h1>" +
      room::html_text(title) + "</h1>\n" + content + "</main></body></html>\n";
  add_page_headers(context, response);
  response.prepare_payload();
  return response;
}

// The text is escaped, so callers pass plain words. The heading follows from the status: 200 gives
// "Done", while 400 and 503 both give "This link cannot be used".
HttpResponse notice(const ApiContext& context, unsigned status, const std::string& text) {
  return page(context, status, status < 400 ? "Done" : "This link cannot be used",
              "<p>" + room::html_text(text) + "</p>");
}

// Status 303 makes the browser fetch the location with GET, so the posted form, with its token, is
// not sent on to the target. The answer must not be cached, because the location of a recovery
// link carries an access token.
HttpResponse see_other(const std::string& location) {
  HttpResponse response{http::status::see_other, 11};
  response.set(http::field::location, location);
  response.set(http::field::cache_control, "no-store");
  response.set("Referrer-Policy", "no-referrer");
  response.prepare_payload();
  return response;
}

// The clock is read at each call, so every transaction started through call gets its own current
// time.
RequestContext auth_context(const ApiContext& context) {
  return {RequestRole::auth, std::nullopt, context.settings.clock(),
          context.settings.statement_timeout};
}

// Runs one statement in a transaction of its own, under the auth role, and returns its first text
// value. Values belong in params, not in the SQL text. The pool in the context must not be null.
DbResult<std::string> call(const ApiContext& context, const std::string& sql,
                           const SqlParams& params) {
  return in_request_transaction(
      *context.pool, auth_context(context),
      [&](PgConnection& connection) { return first_text(connection.run(sql, params)); });
}

// The parser accepts only a whole request target, so the bare query is given a path: "token=abc"
// becomes "/?token=abc". That also lets use_link read a posted form, whose body has the same
// key=value shape. The value comes back percent-decoded, and the first match wins if a key is
// repeated. A key without a value gives an empty string, not nullopt, so callers test for both.
std::optional<std::string> query_value(std::string_view encoded_query, const char* key) {
  const std::string target = "/?" + std::string(encoded_query);
  auto url = boost::urls::parse_origin_form(target);
  if (!url) return std::nullopt;
  auto found = url->params().find(key);
  if (found == url->params().end()) return std::nullopt;
  return std::string((*found).value);
}

HttpResponse link_page(const ApiContext& context, const std::string& target) {
  auto url = boost::urls::parse_origin_form(target);
  const auto token = url ? query_value(url->encoded_query(), "token") : std::nullopt;
  if (!token || token->empty()) return notice(context, 400, kInvalidLink);
  // The database is asked by the token's hash, here and in use_link, so both must derive it with
  // the same function to find the same link.
  auto purpose = call(context, "select auth.email_link_purpose($1)", {stored_token_hash(*token)});
  if (!purpose.ok()) return notice(context, 503, kUnavailable);
  // The token travels on in a hidden field for the POST. It came from the address and may hold
  // quotes or angle brackets, so it is escaped before it enters the attribute.
  const std::string form_start =
      "<form method=\"post\" action=\"/account/confirm\"><input type=\"hidden\" name=\"token\" "
      "value=\"" +
      room::html_text(*token) + "\">";
  if (purpose.value() == "signup") {
    return page(context, 200, "Confirm your email address",
                "<p>Press the button to confirm that this email address is yours.</p>" +
                    form_start +
                    "<button type=\"submit\">Confirm my email address</button></form>");
  }
  if (purpose.value() == "recovery") {
    return page(context, 200, "Reset your password",
                "<p>Press the button to choose a new password for your Koravent account.</p>" +
                    form_start + "<button type=\"submit\">Choose a new password</button></form>");
  }
  // Any other answer from the lookup ends here, so a new kind of link needs its own branch above.
  return notice(context, 400, kInvalidLink);
}

// Takes the token from the form body, not from the address. The database call comes before the
// redirect is worked out, so the link is already used by the time its target is judged.
HttpResponse use_link(const ApiContext& context, const HttpRequest& request) {
  const auto token = query_value(request.body(), "token");
  if (!token || token->empty()) return notice(context, 400, kInvalidLink);
  auto used = call(context, "select auth.use_email_link($1)::text", {stored_token_hash(*token)});
  // Failures are split by whether trying again can help: an unreachable database or a refusal of
  // 500 and above becomes 503, and a lower refusal becomes 400, as the link itself was turned
  // down.
  if (!used.ok()) {
    return used.error().unavailable || refusal_of(used.error()).status >= 500
               ? notice(context, 503, kUnavailable)
               : notice(context, 400, kInvalidLink);
  }
  // The parse, as_object and the later at("purpose") throw if the database's answer is not an
  // object with that field; nothing here catches it, so it goes to the caller.
  const json::object link = json::parse(used.value()).as_object();
  const std::string requested = services::text_field(link, "redirect_to").value_or("");
  // Checked again on use: the allow-list may have shrunk since the mail left.
  const auto redirect = allowed_redirect(context.settings, requested);
  // A recovery link always needs a page that can take the token, so without an allowed redirect it
  // falls back to the service's own reset page. The names access_token and type=recovery are the
  // ones kResetScript looks for; renaming one here would make the script hide the form.
  if (link.at("purpose").as_string() == "recovery") {
    return see_other(redirect.value_or(own_reset_page(context.settings)) +
                     "#access_token=" + recovery_access_token(context, link) +
                     "&type=recovery&expires_in=" + std::to_string(kRecoveryTokenLife.count()));
  }
  // Every purpose other than recovery arrives here. Losing the redirect does not undo the
  // confirmation: the reader gets a notice in place of the redirect.
  if (redirect) return see_other(*redirect);
  return notice(context, 200, "Your email address is confirmed. You can return to Koravent.");
}

// The ids, the field names and the meta name are looked up by kResetScript and must change
// together with it. The script element stands after the form and the message because the script
// looks both up as soon as it runs. The public key goes into the page so that the script can send
// it as the apikey header.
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
                  room::html_text(context.settings.public_key) + "\">");
}

}  // namespace

bool is_account_page(std::string_view target) {
  // A target shorter than the prefix yields a shorter piece that compares unequal, so no length
  // check is needed.
  return target.substr(0, kAccountPagesPrefix.size()) == kAccountPagesPrefix;
}

HttpResponse handle_account_page(const ApiContext& context, const HttpRequest& request) {
  auto url = boost::urls::parse_origin_form(request.target());
  // The path leaves out the query, so "/account/confirm?token=abc" still matches below. A target
  // that cannot be parsed gives an empty path and ends in the 404.
  const std::string path = url ? std::string(url->path()) : "";
  const auto method = request.method();
  if (path == "/account/confirm" && method == http::verb::get) {
    // Gets the whole target, not the path, because the token is in the query.
    return link_page(context, std::string(request.target()));
  }
  if (path == "/account/confirm" && method == http::verb::post) return use_link(context, request);
  if (method == http::verb::get || method == http::verb::head) {
    if (path == "/account/reset-password") return reset_page(context);
    if (path == "/account/reset-password.js") {
      return asset(context, "text/javascript; charset=utf-8", kResetScript);
    }
    if (path == "/account/page.css") return asset(context, "text/css; charset=utf-8", kStyle);
  }
  return page(context, 404, "Page not found", "<p>There is no page at this address.</p>");
}

}  // namespace koravent::accounts
