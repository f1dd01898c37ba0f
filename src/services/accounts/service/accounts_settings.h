#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "base/clock.h"
#include "services/accounts/auth/passwords.h"

namespace koravent::accounts {

// What the account service runs with; the defaults are the service's, tests change them.
struct AccountsSettings {
  std::string public_key;
  std::string secret;  // JWT signing secret, at least 32 bytes
  std::string issuer = "koravent-accounts";
  std::string audience = "authenticated";
  PasswordCost password_cost = PasswordCost::interactive;
  // Wrong passwords per 5 minutes, per client and per e-mail and client (auth.admit_password_check).
  int sign_in_failure_limit = 10;
  int sign_up_limit = 10;           // per hour per address
  int recovery_limit = 1;           // per minute per e-mail
  int recovery_address_limit = 10;  // per hour per client address
  std::chrono::seconds refresh_reuse_grace{10};
  // For the test suites only: a sign-up is signed in before its address is confirmed, and any
  // registered address is refused a second sign-up. Outside it no tokens exist before the
  // mailed link is followed by someone who knows the password.
  bool test_mode = false;
  bool confirm_email = false;  // in test mode too, sign-ups wait for their e-mail to be confirmed
  // Whether a sign-up or sign-in gets tokens while its address is unproved.
  bool tokens_before_confirmation() const { return test_mode && !confirm_email; }
  std::chrono::milliseconds statement_timeout{5000};
  // Mailed links start here; empty: http://<address>:<port> of the running service.
  std::string public_url;
  // Where a mailed link may send the browser on, exact addresses only; the service's own
  // password-reset page is always allowed.
  std::vector<std::string> redirect_urls;
  SystemClock clock = real_system_clock();
};

}  // namespace koravent::accounts
