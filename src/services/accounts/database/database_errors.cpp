/*
 * Maps a database error to an HTTP status and a sentence through tests in a fixed order: the first
 * match decides, and an error that matches none is logged and answered with 500.
 */
#include "services/accounts/database/database_errors.h"

#include "services/service_common/request_log.h"

namespace koravent::accounts {

Refusal refusal_of(const DbError& error) {
  if (error.unavailable) return {503, "The account service is temporarily unavailable."};
  const std::string& state = error.state;
  if (state.size() == 5 && state.rfind("PT", 0) == 0) {
    const int status = std::atoi(state.c_str() + 2);
    // PT409 gives 409 with the error's own message. PT200, or PTabc, which atoi reads as 0, falls
    // through to the 500 at the end.
    if (status >= 400 && status < 600) return {static_cast<unsigned>(status), error.message};
  }
  if (state == "42501") return {403, "You do not have permission to do that."};
  // Tested ahead of the 23 class below, which would otherwise answer a duplicate with 400.
  if (state == "23505") return {409, "That record already exists."};
  if (state.rfind("22", 0) == 0 || state.rfind("23", 0) == 0) {
    return {400, "The request holds a value that is not valid."};
  }
  if (state.rfind("08", 0) == 0 || state.rfind("57P", 0) == 0) {
    return {503, "The account service is temporarily unavailable."};
  }
  // Nothing the caller did: the cause goes to the log (the caller's request line follows).
  services::log_failure("the database answered " + state + ": " + error.message);
  return {500, "The account service could not complete the request."};
}

}  // namespace koravent::accounts
