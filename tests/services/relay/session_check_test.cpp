// The account service's word on sessions: what each answer means, and how long and in what form
// the relay keeps it.
#include <gtest/gtest.h>
#include <sodium.h>

#include "services/relay/session_check.h"

namespace koravent::relay {
namespace {

using namespace std::chrono_literals;

// Any instant would do: the tests hand the time to each call, so thirty seconds pass without
// waiting.
const server::MonotonicInstant kStart{std::chrono::hours(1000)};

TEST(SessionCheck, TheServicesAnswerGivesTheVerdict) {
  const struct {
    Result<AccountServiceAnswer> answer;
    SessionVerdict verdict;
  } cases[] = {
      {AccountServiceAnswer{200, R"({"id":"x"})"}, SessionVerdict::Live},
      {AccountServiceAnswer{401, "{}"}, SessionVerdict::SignedOut},
      {AccountServiceAnswer{403, "{}"}, SessionVerdict::SignedOut},
      {AccountServiceAnswer{429, "{}"}, SessionVerdict::Unavailable},
      {AccountServiceAnswer{500, "{}"}, SessionVerdict::Unavailable},
      {fail("The account service could not be reached."), SessionVerdict::Unavailable},
  };
  for (const auto& c : cases) {
    // The message reads the status only from an answer that came; a failed call has just its error
    // text to show.
    EXPECT_EQ(session_verdict(c.answer), c.verdict)
        << (c.answer.ok() ? std::to_string(c.answer.value().status) : c.answer.error());
  }
}

TEST(SessionCheck, AWordIsKeptThirtySecondsAndOnlyWhenTheServiceAnswered) {
  // sodium_init() returns 0 the first time, 1 when the library is already set up and -1 on
  // failure, so both tests may call it in one process.
  ASSERT_GE(sodium_init(), 0);
  SessionVerdicts verdicts;
  verdicts.remember("token-live", SessionVerdict::Live, kStart);
  verdicts.remember("token-out", SessionVerdict::SignedOut, kStart);
  verdicts.remember("token-down", SessionVerdict::Unavailable, kStart);
  // The last nanosecond within the 30 s still counts; at exactly 30 s, below, the word is gone.
  EXPECT_EQ(verdicts.find("token-live", kStart + 30s - 1ns), SessionVerdict::Live);
  EXPECT_EQ(verdicts.find("token-out", kStart + 30s - 1ns), SessionVerdict::SignedOut);
  // Nothing is found even at the instant of remembering: an outage is never kept as a word on the
  // session.
  EXPECT_EQ(verdicts.find("token-down", kStart), std::nullopt);
  EXPECT_EQ(verdicts.find("token-live", kStart + 30s), std::nullopt);
  EXPECT_EQ(verdicts.find("token-other", kStart), std::nullopt);
  // A later word replaces the earlier one and gets its own 30 s.
  verdicts.remember("token-live", SessionVerdict::SignedOut, kStart + 20s);
  // 49 s is 29 s into the second word but well past the first one's end at 30 s, so this holds
  // only if the time started anew.
  EXPECT_EQ(verdicts.find("token-live", kStart + 49s), SessionVerdict::SignedOut);
}

TEST(SessionCheck, WordsPastTheirTimeAndBeyondTheCapacityGoOldestFirst) {
  ASSERT_GE(sodium_init(), 0);
  SessionVerdicts verdicts(3);
  for (int i = 0; i < 3; ++i) {
    verdicts.remember("token-" + std::to_string(i), SessionVerdict::Live, kStart + i * 1s);
  }
  // At 3 s no word is past its time, so it is the capacity of 3 that pushes out token-0, the
  // oldest.
  verdicts.remember("token-3", SessionVerdict::Live, kStart + 3s);
  EXPECT_EQ(verdicts.size(), 3u);
  EXPECT_EQ(verdicts.find("token-0", kStart + 3s), std::nullopt);
  EXPECT_EQ(verdicts.find("token-1", kStart + 3s), SessionVerdict::Live);
  // Past their time, the older words all go at the next word.
  verdicts.remember("token-4", SessionVerdict::Live, kStart + 33s);
  // At 33 s the words from 1 s, 2 s and 3 s are 32, 31 and 30 s old. All three are past their
  // time, the last one just so, and token-4 stands alone.
  EXPECT_EQ(verdicts.size(), 1u);
}

}  // namespace
}  // namespace koravent::relay
