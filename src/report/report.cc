#include "report/report.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace report {
namespace {

// The BBS's colour codes are the byte 0x03 and a digit. They are kept as
// macros so that the format strings below stay literals the compiler checks.
// clang-format off
#define C_HEAD "\x03" "3"
#define C_NAME "\x03" "4"
#define C_BAR "\x03" "6\xF0"  // CP437 0xF0 shows as three bars
#define C_LABEL "\x03" "1"
#define C_MIN "\x03" "2"
#define C_AVE "\x03" "5"
#define C_MAX "\x03" "7"
#define C_TEXT "\x03" "0"
#define CRLF "\r\n"
// clang-format on

constexpr double kSecondsPerHour = 3600.0;
constexpr double kKilobytesPerMegabyte = 1024.0;

__attribute__((format(printf, 2, 3))) void print(std::ostream& out,
                                                 const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length > 0) {
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    out.write(text.data(), length);
  }
  va_end(args);
}

// What one quantity shows: its minimum, average and maximum, in the unit of
// the report.
struct Shown {
  double min;
  double ave;
  double max;
};

Shown shown(const stats::Statistic& statistic, std::int64_t user_count,
            double unit = 1.0) {
  if (user_count == 0) {
    return {0.0, 0.0, 0.0};
  }
  const double average = statistic.sum / static_cast<double>(user_count);
  return {statistic.min / unit, average / unit, statistic.max / unit};
}

// The average ratio is the ratio of the sums, not the mean of the ratios.
Shown shown_ratio(const stats::UserStatistics& statistics,
                  std::int64_t user_count) {
  if (user_count == 0) {
    return {1.0, 1.0, 1.0};
  }
  const double uploaded = statistics.upload_kb.sum;
  const double downloaded = statistics.download_kb.sum;
  const double average = downloaded <= 1.0 ? 1.0 : uploaded / downloaded;
  return {statistics.ratio.min, average, statistics.ratio.max};
}

}  // namespace

void write_report_frame(std::ostream& out, std::string_view system_name,
                        std::int64_t user_count) {
  // The name goes in as an argument, never into a format: it is the BBS's
  // text, byte for byte, and may hold a '%'.
  const std::string name(system_name);
  print(out,
        C_HEAD "System user statistics for " C_BAR C_NAME
               " %s " C_BAR C_TEXT CRLF CRLF,
        name.c_str());
  print(out, "  " C_HEAD "Number of Users: " C_AVE "%lld" C_TEXT CRLF,
        static_cast<long long>(user_count));
  print(out, "  " C_HEAD "User Statistics:" C_TEXT "(" C_MIN "min" C_TEXT
             "/" C_AVE "ave" C_TEXT "/" C_MAX "max" C_TEXT ")" CRLF);
}

void write_statistic_lines(std::ostream& out,
                           const stats::UserStatistics& statistics,
                           std::int64_t user_count) {
  const auto& s = statistics;
  const std::int64_t n = user_count;
  const Shown age = shown(s.age, n);
  const Shown logons = shown(s.logons, n);
  const Shown first = shown(s.days_since_first_logon, n);
  const Shown last = shown(s.days_since_last_logon, n);
  const Shown hours = shown(s.time_online, n, kSecondsPerHour);
  const Shown speed = shown(s.modem_speed, n);
  const Shown email = shown(s.email_sent, n);
  const Shown feedback = shown(s.feedback_sent, n);
  const Shown posted = shown(s.msgs_posted, n);
  const Shown read = shown(s.msgs_read, n);
  const Shown chains = shown(s.chains_run, n);
  const Shown gfiles = shown(s.gfiles_read, n);
  const Shown uploads = shown(s.uploads, n);
  const Shown upload_mb = shown(s.upload_kb, n, kKilobytesPerMegabyte);
  const Shown downloads = shown(s.downloads, n);
  const Shown download_mb = shown(s.download_kb, n, kKilobytesPerMegabyte);
  const Shown ratio = shown_ratio(s, n);

  // One call per line of the report, laid out as the lines read.
  // clang-format off
  print(out, "    " C_LABEL "Age: " C_MIN "%.0f" C_TEXT "/" C_AVE "%.0f" C_TEXT "/" C_MAX "%.0f" C_TEXT CRLF,
        age.min, age.ave, age.max);
  print(out, "    " C_LABEL "Logons: " C_MIN "%.0f" C_TEXT "/" C_AVE "%.0f" C_TEXT "/" C_MAX "%.0f" C_TEXT
             " in " C_MIN "%.0f" C_TEXT "/" C_AVE "%.0f" C_TEXT "/" C_MAX "%.0f " C_TEXT "days" CRLF,
        logons.min, logons.ave, logons.max, first.min, first.ave, first.max);
  print(out, "    " C_LABEL "Last Online: " C_MIN "%.0f" C_TEXT "/" C_AVE "%.0f" C_TEXT "/" C_MAX "%.0f "
             C_TEXT "days ago" CRLF,
        last.min, last.ave, last.max);
  print(out, "    " C_LABEL "Time Online: " C_MIN "%.0f" C_TEXT "/" C_AVE "%.0f" C_TEXT "/" C_MAX "%.0f"
             C_TEXT " hours" CRLF,
        hours.min, hours.ave, hours.max);
  print(out, "    " C_LABEL "Modem Speed: " C_MIN "%.0f" C_TEXT "/" C_AVE "%.0f" C_TEXT "/" C_MAX "%.0f"
             C_TEXT CRLF CRLF,
        speed.min, speed.ave, speed.max);
  print(out, "    " C_LABEL "Email sent:  " C_MIN "%1.0f" C_TEXT "/" C_AVE "%2.0f" C_TEXT "/" C_MAX "%3.0f"
             C_TEXT "   " C_LABEL "Feedback sent: " C_MIN "%.0f" C_TEXT "/" C_AVE "%.0f" C_TEXT "/" C_MAX
             "%.0f" C_TEXT CRLF,
        email.min, email.ave, email.max, feedback.min, feedback.ave, feedback.max);
  print(out, "    " C_LABEL "Msgs Posted: " C_MIN "%1.0f" C_TEXT "/" C_AVE "%2.0f" C_TEXT "/" C_MAX "%3.0f"
             C_TEXT "   " C_LABEL "Msgs Read:     " C_MIN "%.0f" C_TEXT "/" C_AVE "%.0f" C_TEXT "/" C_MAX
             "%.0f" C_TEXT CRLF,
        posted.min, posted.ave, posted.max, read.min, read.ave, read.max);
  print(out, "    " C_LABEL "Chains Run:  " C_MIN "%1.0f" C_TEXT "/" C_AVE "%2.0f" C_TEXT "/" C_MAX "%3.0f"
             C_TEXT "   " C_LABEL "Gfiles Read:   " C_MIN "%.0f" C_TEXT "/" C_AVE "%.0f" C_TEXT "/" C_MAX
             "%.0f" C_TEXT CRLF CRLF,
        chains.min, chains.ave, chains.max, gfiles.min, gfiles.ave, gfiles.max);
  print(out, "    " C_LABEL "Uploads:   " C_MIN "%4.0f" C_TEXT "/" C_AVE "%4.0f" C_TEXT "/" C_MAX "%4.0f"
             C_TEXT " files " C_MIN "%1.0f" C_TEXT "/" C_AVE "%3.0f" C_TEXT "/" C_MAX "%4.0f" C_TEXT
             " megabytes" CRLF,
        uploads.min, uploads.ave, uploads.max, upload_mb.min, upload_mb.ave, upload_mb.max);
  print(out, "    " C_LABEL "Downloads: " C_MIN "%4.0f" C_TEXT "/" C_AVE "%4.0f" C_TEXT "/" C_MAX "%4.0f"
             C_TEXT " files " C_MIN "%1.0f" C_TEXT "/" C_AVE "%3.0f" C_TEXT "/" C_MAX "%4.0f" C_TEXT
             " megabytes" CRLF,
        downloads.min, downloads.ave, downloads.max, download_mb.min, download_mb.ave,
        download_mb.max);
  print(out, "    " C_LABEL "Ratio:     " C_MIN "%04.2f" C_TEXT "/" C_AVE "%04.2f" C_TEXT "/" C_MAX "%.2f"
             C_TEXT CRLF,
        ratio.min, ratio.ave, ratio.max);
  // clang-format on
}

}  // namespace report
