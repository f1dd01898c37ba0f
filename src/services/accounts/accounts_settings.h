#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "common/clock.h"
#include "services/accounts/passwords.h"

namespace koravent::accounts {

// What the account service runs with; the defaults are the service's, tests change them.
struct AccountsSettings {
  std::string public_key;
  std::string secret;  // JWT signing secret, at least 32 bytes
  std::string issuer = "koravent-accounts";
  std::string audience = "authenticated";
  PasswordCost password_cost = PasswordCost::interactive;
  int sign_in_failure_limit = 10;  // per 5 minutes, per address and per e-mail
  int sign_up_limit = 10;          // per hour per address
  int recovery_limit = 1;          // per minute per e-mail
  std::chrono::seconds refresh_reuse_grace{10};
  bool confirm_email = false;  // sign-ups wait for their e-mail to be confirmed
  std::chrono::milliseconds statement_timeout{5000};
  // Mailed links start here; empty: http://<address>:<port> of the running service.
  std::string public_url;
  // Where a mailed link may send the browser on, exact addresses only; the service's own
  // password-reset page is always allowed.
  std::vector<std::string> redirect_urls;
  SystemClock clock = real_system_clock();
};

}  // namespace koravent::accounts
