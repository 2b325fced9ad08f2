#include "report/history.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "dates/civil_date.h"
#include "report/json_report.h"
#include "stats/quantities.h"

namespace report {
namespace {

// "2026-12-22 04:30", the date and time of a run, for a chart's titles and
// table.
std::string label_of(const HistoryEntry& entry) {
  const std::string& at = entry.generated_at;
  return at.size() >= 16 ? at.substr(0, 10) + ' ' + at.substr(11, 5)
                         : at.substr(0, 10);
}

// The digits of `text` as a number; none unless they are all digits.
std::optional<int> digits_of(std::string_view text) {
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + (c - '0');
  }
  return value;
}

constexpr std::string_view kMonthNames[] = {"Jan", "Feb", "Mar", "Apr",
                                            "May", "Jun", "Jul", "Aug",
                                            "Sep", "Oct", "Nov", "Dec"};

std::string month_name(int month) {
  return std::string(kMonthNames[month - 1]);
}

// "21 Dec": a week's mark.
std::string week_label(std::int64_t day) {
  const dates::CivilDate date = dates::civil_from_days(day);
  return std::to_string(date.day) + ' ' + month_name(date.month);
}

// "Dec 2026": a month's mark.
std::string month_label(std::int64_t day) {
  const dates::CivilDate date = dates::civil_from_days(day);
  return month_name(date.month) + ' ' + std::to_string(date.year);
}

bool is_monday(std::int64_t day) {
  // 1970-01-01, day 0, was a Thursday.
  return ((day + 3) % 7 + 7) % 7 == 0;
}

// The marks of a timeline of `days` days from `first`: weeks for a short
// one, months for a long one.
std::vector<render::ChartTick> ticks_of(std::int64_t first, std::int64_t days) {
  std::vector<render::ChartTick> ticks;
  for (std::int64_t day = first; day < first + days; ++day) {
    const double at = static_cast<double>(day - first);
    if (days <= kWeeksMarkedUpTo) {
      if (day == first || is_monday(day)) {
        ticks.push_back({at, week_label(day)});
      }
    } else if (dates::civil_from_days(day).day == 1) {
      ticks.push_back({at, month_label(day)});
    }
  }
  return ticks;
}

// The calls from one run to the next: the rise of the logons added up, kept
// within what a count can hold, whatever a line edited by hand says.
std::int64_t calls_between(const HistoryEntry& before,
                           const HistoryEntry& after) {
  return static_cast<std::int64_t>(
      std::clamp(after.logons_total - before.logons_total, 0.0, 1e15));
}

// What a whole line is: a run's (the run), blank, or damaged.
struct LineRead {
  std::optional<HistoryEntry> entry;
  bool damaged;
};

LineRead read_line(std::string& line, bool too_long) {
  if (too_long) {
    return {std::nullopt, true};
  }
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();  // a line edited on DOS or Windows
  }
  std::optional<HistoryEntry> entry = history_entry(line);
  const bool damaged =
      !entry && line.find_first_not_of(" \t") != std::string::npos;
  return {std::move(entry), damaged};
}

// Whether a run is dated before `first_day`; one whose date cannot be read
// is not (nor drawn).
bool is_before(const HistoryEntry& entry, std::int64_t first_day) {
  const std::optional<std::int64_t> day = run_day(entry.generated_at);
  return day && *day < first_day;
}

}  // namespace

std::optional<std::int64_t> run_day(std::string_view generated_at) {
  if (generated_at.size() < 10 || generated_at[4] != '-' ||
      generated_at[7] != '-') {
    return std::nullopt;
  }
  const std::optional<int> year = digits_of(generated_at.substr(0, 4));
  const std::optional<int> month = digits_of(generated_at.substr(5, 2));
  const std::optional<int> day = digits_of(generated_at.substr(8, 2));
  if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1) {
    return std::nullopt;
  }
  const std::int64_t days = dates::days_from_civil(*year, *month, *day);
  // A day past its month's end is carried into the next month.
  if (dates::civil_from_days(days).day != *day) {
    return std::nullopt;
  }
  return days;
}

std::int64_t first_day_shown(std::string_view generated_at) {
  const std::optional<std::int64_t> day = run_day(generated_at);
  return day ? *day - (kHistoryDays - 1) : kEveryDay;
}

void HistoryReader::write(std::string_view bytes) {
  // An empty piece says nothing about how the history ends, so the earlier answer stands.
  if (!bytes.empty()) {
    ends_with_line_end_ = bytes.back() == '\n';
  }
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::string_view part = bytes.substr(0, end);
    // The flag stays set until the line end, so the rest of an overlong line is dropped rather
    // than read as a new line, and line_ never outgrows the limit.
    if (line_.size() + part.size() > kLongestHistoryLine) {
      too_long_ = true;
      line_.clear();
    } else if (!too_long_) {
      line_ += part;
    }
    if (end == std::string_view::npos) {
      return;
    }
    end_line();
    bytes.remove_prefix(end + 1);
  }
}

void HistoryReader::finish() {
  // An overlong line has had its text cleared, so only the flag shows that there is still a line
  // to count.
  if (!line_.empty() || too_long_) {
    end_line();
  }
}

void HistoryReader::end_line() {
  ++line_number_;
  LineRead read = read_line(line_, too_long_);
  if (read.entry && on_run_) {
    on_run_(line_);
  }
  if (read.entry) {
    // A run before the first day drawn: those before it are not needed.
    if (is_before(*read.entry, first_day_)) {
      entries_.clear();
    }
    entries_.push_back(std::move(*read.entry));
    if (entries_.size() > kMostRunsShown + 1) {
      entries_.pop_front();
    }
  } else if (read.damaged) {
    ++damaged_;
    if (first_damaged_ == 0) {
      first_damaged_ = line_number_;
    }
  }
  line_.clear();
  too_long_ = false;
}

void HistoryTailReader::write_before(std::string_view bytes) {
  while (!bytes.empty() && !done()) {
    const std::size_t end = bytes.rfind('\n');
    const std::size_t start = end == std::string_view::npos ? 0 : end + 1;
    const std::string_view part = bytes.substr(start);
    if (reversed_line_.size() + part.size() > kLongestHistoryLine) {
      too_long_ = true;
      reversed_line_.clear();
    } else if (!too_long_) {
      reversed_line_.append(part.rbegin(), part.rend());
    }
    bytes_read_ += static_cast<std::int64_t>(part.size());
    if (end == std::string_view::npos) {
      return;
    }
    end_line();
    // The line end before it belongs to the line before.
    line_ended_ = true;
    bytes.remove_suffix(part.size());
    if (!done()) {
      ++bytes_read_;
      bytes.remove_suffix(1);
    }
  }
}

void HistoryTailReader::finish() {
  if (!done()) {
    end_line();
    finished_ = true;
  }
}

std::int64_t HistoryTailReader::first_damaged_line() const {
  if (first_damaged_from_end_ == 0 || counted_from_end()) {
    return first_damaged_from_end_;
  }
  return lines_from_end_ - first_damaged_from_end_ + 1;
}

void HistoryTailReader::end_line() {
  // Without its line end, the history's last bytes are a line only when
  // there are some, as HistoryReader::finish takes them.
  if (line_ended_ || !reversed_line_.empty() || too_long_) {
    ++lines_from_end_;
    std::string line(reversed_line_.rbegin(), reversed_line_.rend());
    LineRead read = read_line(line, too_long_);
    if (read.entry) {
      before_first_day_ = is_before(*read.entry, first_day_);
      entries_.push_front(std::move(*read.entry));
    } else if (read.damaged) {
      ++damaged_;
      // The earliest line read so far.
      first_damaged_from_end_ = lines_from_end_;
    }
  }
  reversed_line_.clear();
  too_long_ = false;
}

std::optional<HistoryEntry> history_entry(std::string_view line) {
  // Parsed without exceptions: a line that is not JSON is discarded.
  return history_entry_of(nlohmann::json::parse(line, nullptr, false));
}

std::optional<HistoryEntry> history_entry_of(const nlohmann::json& run) {
  if (!run.is_object()) {
    return std::nullopt;
  }
  const auto generated_at = run.find(kGeneratedAtKey);
  const auto user_count = run.find(kUserCountKey);
  const auto statistics = run.find(kStatisticsKey);
  if (generated_at == run.end() || !generated_at->is_string() ||
      generated_at->get_ref<const std::string&>().size() < 10 ||
      user_count == run.end() || !user_count->is_number_integer() ||
      user_count->get<std::int64_t>() < 0 || statistics == run.end() ||
      !statistics->is_object()) {
    return std::nullopt;
  }
  const auto logons = statistics->find(
      stats::json_name(stats::row_of(stats::Quantity::kLogons)));
  if (logons == statistics->end() || !logons->is_object()) {
    return std::nullopt;
  }
  const auto total = logons->find(kTotalKey);
  // A number too large for a double reads as an infinity.
  if (total == logons->end() || !total->is_number() ||
      !std::isfinite(total->get<double>())) {
    return std::nullopt;
  }
  return HistoryEntry{generated_at->get<std::string>(),
                      user_count->get<std::int64_t>(), total->get<double>()};
}

std::vector<render::Chart> history_charts(
    const std::deque<HistoryEntry>& entries) {
  // The last is this run, whose date is the program's own; a history read
  // alone may end with one that cannot be read, and then draws nothing.
  const std::optional<std::int64_t> this_day =
      entries.empty() ? std::nullopt : run_day(entries.back().generated_at);
  if (!this_day) {
    return {};
  }
  const std::int64_t last_day = *this_day;
  const std::int64_t first_day = last_day - (kHistoryDays - 1);
  // The runs drawn, by their days, oldest first.
  std::vector<std::pair<std::size_t, std::int64_t>> shown;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::int64_t day =
        run_day(entries[i].generated_at).value_or(kEveryDay);
    if (day >= first_day && day <= last_day) {
      shown.emplace_back(i, day);
    }
  }
  if (shown.empty()) {
    return {};
  }
  const std::int64_t start = std::min_element(shown.begin(), shown.end(),
                                              [](const auto& a, const auto& b) {
                                                return a.second < b.second;
                                              })
                                 ->second;
  const int days = static_cast<int>(last_day - start + 1);
  render::Chart users{
      "Users", {}, render::Chart::Kind::kLine, days, ticks_of(start, days)};
  render::Chart calls{
      "Calls per night", {}, render::Chart::Kind::kBars, days, users.ticks};
  for (std::size_t at = 0; at < shown.size();) {
    // The runs of one day share it.
    std::size_t end = at;
    while (end < shown.size() && shown[end].second == shown[at].second) {
      ++end;
    }
    const double share = 1.0 / static_cast<double>(end - at);
    for (std::size_t k = at; k < end; ++k) {
      const std::size_t i = shown[k].first;
      const double day = static_cast<double>(shown[k].second - start) +
                         static_cast<double>(k - at) * share;
      users.points.push_back(
          {label_of(entries[i]), entries[i].user_count, day, share});
      if (i > 0) {
        calls.points.push_back({label_of(entries[i]),
                                calls_between(entries[i - 1], entries[i]), day,
                                share});
      }
    }
    at = end;
  }
  std::vector<render::Chart> charts;
  charts.push_back(std::move(users));
  if (!calls.points.empty()) {
    charts.push_back(std::move(calls));
  }
  return charts;
}

std::optional<SincePrevious> since_previous_run(
    const std::deque<HistoryEntry>& entries) {
  if (entries.size() < 2) {
    return std::nullopt;
  }
  const HistoryEntry& before = entries[entries.size() - 2];
  const HistoryEntry& now = entries.back();
  return SincePrevious{now.user_count - before.user_count,
                       calls_between(before, now), before.generated_at};
}

}  // namespace report
