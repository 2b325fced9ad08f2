#include "report/history.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "report/json_report.h"
#include "stats/quantities.h"

namespace report {
namespace {

// "2026-12-22", the date of a run, for a chart's labels.
std::string date_of(const HistoryEntry& entry) {
  return entry.generated_at.substr(0, 10);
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

}  // namespace

void HistoryReader::write(std::string_view bytes) {
  if (!bytes.empty()) {
    ends_with_line_end_ = bytes.back() == '\n';
  }
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::string_view part = bytes.substr(0, end);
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
    entries_.push_back(std::move(*read.entry));
    if (entries_.size() > kHistoryShown + 1) {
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
  if (entries.empty()) {
    return {};
  }
  const std::size_t first =
      entries.size() > kHistoryShown ? entries.size() - kHistoryShown : 0;
  render::Chart users{"Users", {}, render::Chart::Kind::kLine, false};
  render::Chart calls{"Calls per night", {}, render::Chart::Kind::kBars, false};
  for (std::size_t i = first; i < entries.size(); ++i) {
    users.points.push_back({date_of(entries[i]), entries[i].user_count});
    if (i > 0) {
      calls.points.push_back(
          {date_of(entries[i]), calls_between(entries[i - 1], entries[i])});
    }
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
