#pragma once

#include <string>

#include "services/accounts/database/pg_connection.h"

namespace koravent::accounts {

// A refusal as the pages see it: HTTP status and the sentence to show.
struct Refusal {
  unsigned status;
  std::string sentence;
};

// PTnnn carries its own status and sentence (from our procedures); other states get fixed
// sentences, so no database wording reaches a page.
Refusal refusal_of(const DbError& error);

}  // namespace koravent::accounts
