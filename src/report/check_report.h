// What --check found, written out: the admitted records whose values cannot
// be right, by slot, and how many records the selection kept out, as lines
// of text or as JSON (docs/check.schema.json).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace report {

// A record with at least one value that cannot be right (see
// stats::record_problems).
struct OddRecord {
  std::int64_t slot;  // as the progress line counts the slots, from 0
  std::vector<std::string> problems;
};

// The records the selection kept out, by its reason; the first two slots,
// which never count, are not among them.
struct KeptOut {
  std::int64_t status_flags = 0;
  std::int64_t speed_38400 = 0;
  std::int64_t speed_57600 = 0;
};

struct CheckFindings {
  std::vector<OddRecord> odd;  // in slot order
  KeptOut kept_out;
};

// The text lists this many odd records at most, then counts the rest.
inline constexpr std::size_t kMostOddLines = 100;

// A line for each odd record ("slot 17: age 0; modem speed 0"), up to
// kMostOddLines, a line counting the rest, then the line of the records
// kept out; LF line ends.
std::string check_text(const CheckFindings& found);

// One object: odd_records (every one, with its slot and problems),
// odd_count and kept_out, ending with LF.
std::string check_json(const CheckFindings& found);

}  // namespace report
