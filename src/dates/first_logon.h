// A user's first-logon date text as the instant the day counts start from:
// local midnight of the date it names.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "dates/civil_date.h"
#include "dates/date_text.h"
#include "dates/local_time.h"

namespace dates {

// Seconds from 1970-01-01 00:00:00 UTC at local midnight of the date a
// first-logon text names (see parse_date_text), by `local_time`; 0 for a
// text that is not eight characters.
std::int64_t date_text_to_time(std::string_view text,
                               const LocalTime& local_time);

// What a record's first-logon text gives: the date it names, if it names
// one (see parse_date_text), and date_text_to_time of it.
struct FirstLogon {
  std::optional<CalendarDate> date;
  std::int64_t time = 0;
};

// The first logon of each record's text in turn, for one pass over a list.
class FirstLogonTimes {
 public:
  // `local_time` must outlive this object.
  explicit FirstLogonTimes(const LocalTime& local_time)
      : local_time_(local_time) {}

  // Valid until the next call.
  const FirstLogon& of(const DateText& text);

 private:
  const LocalTime& local_time_;
  DateText last_text_;
  FirstLogon last_;
  bool known_ = false;
};

}  // namespace dates
