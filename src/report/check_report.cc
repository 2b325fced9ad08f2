#include "report/check_report.h"

#include <nlohmann/json.hpp>

namespace report {
namespace {

std::string odd_line(const OddRecord& odd) {
  std::string line = "slot " + std::to_string(odd.slot) + ":";
  const char* separator = " ";
  for (const std::string& problem : odd.problems) {
    line += separator + problem;
    separator = "; ";
  }
  return line + "\n";
}

// "1 record", "2 records".
std::string records(std::int64_t count) {
  return std::to_string(count) + (count == 1 ? " record" : " records");
}

std::string kept_out_line(const KeptOut& kept) {
  return "kept out: " + records(kept.status_flags) + " with status flags, " +
         records(kept.speed_38400) + " at 38400 bits/s, " +
         records(kept.speed_57600) + " at 57600 bits/s\n";
}

}  // namespace

std::string check_text(const CheckFindings& found) {
  std::string text;
  if (found.odd.empty()) {
    text += "no odd records\n";
  }
  for (std::size_t i = 0; i < found.odd.size() && i < kMostOddLines; ++i) {
    text += odd_line(found.odd[i]);
  }
  if (found.odd.size() > kMostOddLines) {
    text +=
        "and " +
        records(static_cast<std::int64_t>(found.odd.size() - kMostOddLines)) +
        " more (--format=json lists them all)\n";
  }
  return text + kept_out_line(found.kept_out);
}

std::string check_json(const CheckFindings& found) {
  nlohmann::ordered_json odd = nlohmann::ordered_json::array();
  for (const OddRecord& record : found.odd) {
    odd.push_back({{"slot", record.slot}, {"problems", record.problems}});
  }
  const nlohmann::ordered_json document = {
      {"odd_records", odd},
      {"odd_count", found.odd.size()},
      {"kept_out",
       {{"status_flags", found.kept_out.status_flags},
        {"speed_38400", found.kept_out.speed_38400},
        {"speed_57600", found.kept_out.speed_57600}}},
  };
  // The problems are printable ASCII (see stats::record_problems), so
  // replacing bad UTF-8 never comes into play; it keeps dump() from throwing.
  return document.dump(2, ' ', false,
                       nlohmann::ordered_json::error_handler_t::replace) +
         "\n";
}

}  // namespace report
