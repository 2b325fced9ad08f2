// A run's history line as write_history_line writes it, for the tests of
// the history's readers and of the csv form.
#pragma once

#include <cstdint>
#include <string>

namespace testing_support {

// The line of a run at `generated_at` of `users` users of `logons` logons
// each, every other figure 0; it ends with LF.
std::string history_line(const std::string& generated_at, std::int64_t users,
                         double logons);

}  // namespace testing_support
