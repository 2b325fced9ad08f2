// The first-logon times of a list's records in turn: each the time its own
// text gives, whether the text before it was the same or not.
#include "dates/first_logon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "support/fake_time.h"

namespace {

using dates::DateText;
using testing_support::FixedOffsetLocalTime;

// The first `length` bytes of `bytes` (at most nine), as a record gives them.
DateText date_text(const std::string& bytes, std::size_t length) {
  DateText text;
  std::memcpy(text.chars.data(), bytes.data(),
              std::min(bytes.size(), text.chars.size()));
  text.length = length;
  return text;
}

TEST(FirstLogonTimes, GivesEachTextTheTimeItsOwnDateNames) {
  struct Case {
    std::string bytes;
    std::size_t length;
  };
  // Runs of one text, and texts that share their first bytes: a shorter
  // text, one with other bytes past its end, one a character longer.
  const Case cases[] = {
      {"12/31/25", 8}, {"12/31/25", 8},  {"12/31/25", 7},  {"12/31/25", 8},
      {"12/30/25", 8}, {"12/31/25X", 8}, {"12/31/25X", 8}, {"12/31/25X", 9},
      {"12/31/25", 8}, {"01/01/70", 8},  {"01/01/70", 8},  {"", 0},
      {"01/01/70", 8}, {"1/1/1970", 8},  {"1/1/1970", 8},
  };
  const FixedOffsetLocalTime zone(3600);
  dates::FirstLogonTimes times(zone);
  for (const Case& c : cases) {
    const DateText text = date_text(c.bytes, c.length);
    SCOPED_TRACE(std::string(text.view()) + " length " +
                 std::to_string(c.length));
    const dates::FirstLogon& first = times.of(text);
    EXPECT_EQ(dates::date_text_to_time(text.view(), zone), first.time);
    EXPECT_EQ(dates::parse_date_text(text.view()).has_value(),
              first.date.has_value());
  }
}

}  // namespace
