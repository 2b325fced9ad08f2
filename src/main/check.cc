#include "main/check.h"

#include <string>
#include <vector>

#include "dates/first_logon.h"
#include "main/messages.h"
#include "main/record_reader.h"
#include "main/scan.h"
#include "main/telling.h"
#include "stats/record_check.h"

namespace vavuveve {
namespace {

void count_kept_out(Selection selection, report::KeptOut& kept) {
  switch (selection) {
    case Selection::kStatusFlags:
      ++kept.status_flags;
      break;
    case Selection::kSpeed38400:
      ++kept.speed_38400;
      break;
    case Selection::kSpeed57600:
      ++kept.speed_57600;
      break;
    case Selection::kAdmitted:
    case Selection::kFirstSlots:
      break;
  }
}

}  // namespace

report::CheckFindings check_user_list(platform::InputFile& user_list,
                                      std::int64_t slot_count, std::int64_t now,
                                      const dates::LocalTime& local_time,
                                      ProgressLine& progress) {
  RecordReader reader(user_list, slot_count);
  dates::FirstLogonTimes first_logons(local_time);
  report::CheckFindings found;
  for (std::int64_t slot = 0; slot < slot_count; ++slot) {
    const unsigned char* bytes = reader.next();
    if (bytes == nullptr) {
      break;  // as in the scan: no later slot can be read whole
    }
    progress.show(slot, slot_count);
    const bbsfiles::UserRecord user = bbsfiles::decode_user_record(bytes);
    const Selection selection = selection_of(slot, user);
    if (selection != Selection::kAdmitted) {
      count_kept_out(selection, found.kept_out);
      continue;
    }
    std::vector<std::string> problems = stats::record_problems(
        user, first_logons.of(user.first_logon_date), now);
    if (!problems.empty()) {
      found.odd.push_back({slot, std::move(problems)});
    }
  }
  progress.finish();
  return found;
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
  if (!out.file->close()) {
    // A pipe's reader that took what it wanted (`| head`) is told nothing.
    if (!out.file->reader_left()) {
      tell_reason(consoles, kStandardOutputName, out.file->error());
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
