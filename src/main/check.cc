#include "main/check.h"

#include <string>
#include <vector>

#include "main/messages.h"
#include "main/scan.h"
#include "main/telling.h"
#include "stats/record_check.h"

namespace vavuveve {
namespace {

// Gathers the findings as the scan reads the records.
class Checker : public ScanHook {
 public:
  explicit Checker(std::int64_t now) : now_(now) {}

  void admitted(std::int64_t slot, const bbsfiles::UserRecord& user,
                const dates::FirstLogon& first) override {
    std::vector<std::string> problems =
        stats::record_problems(user, first, now_);
    if (!problems.empty()) {
      found.odd.push_back({slot, std::move(problems)});
    }
  }

  void kept_out(Selection selection) override {
    switch (selection) {
      case Selection::kStatusFlags:
        ++found.kept_out.status_flags;
        break;
      case Selection::kSpeed38400:
        ++found.kept_out.speed_38400;
        break;
      case Selection::kSpeed57600:
        ++found.kept_out.speed_57600;
        break;
      case Selection::kAdmitted:
      case Selection::kFirstSlots:
        break;
    }
  }

  report::CheckFindings found;

 private:
  std::int64_t now_;
};

}  // namespace

Checked check_user_list(platform::InputFile& user_list, std::int64_t slot_count,
                        std::int64_t now, const dates::LocalTime& local_time,
                        ProgressLine& progress) {
  Checker checker(now);
  // The figures are worked out as for a report, and go unused.
  stats::UserStatistics statistics{};
  stats::Glance glance;
  ScanCount scanned = scan_user_list(user_list, slot_count, now, local_time,
                                     statistics, glance, progress, &checker);
  return {std::move(checker.found), std::move(scanned.read_error)};
}

int show_check(const report::CheckFindings& found, bool as_json,
               platform::Platform& platform, Consoles& consoles) {
  const platform::Opened<platform::ReportFile> out =
      platform.open_standard_output(platform::OutputText::kUtf8, "-");
  if (!out.file) {
    tell_reason(consoles, kStandardOutputName, out.error);
    return status(ExitStatus::kFailure);
  }
  out.file->write(as_json ? report::check_json(found)
                          : report::check_text(found));
  const platform::Done closed = out.file->close();
  if (!closed.ok()) {
    // A pipe's reader that took what it wanted (`| head`) is told nothing.
    if (!closed.reader_left) {
      tell_reason(consoles, kStandardOutputName, closed.error);
    }
    return status(ExitStatus::kReportNotWritten);
  }
  if (found.odd.empty()) {
    return status(ExitStatus::kSuccess);
  }
  tell(consoles, odd_records_line(static_cast<std::int64_t>(found.odd.size())));
  return status(ExitStatus::kOddRecords);
}

}  // namespace vavuveve
