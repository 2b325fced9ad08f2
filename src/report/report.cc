#include "report/report.h"

#include <cstdarg>
#include <cstdio>
#include <optional>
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

// C-style variadic, so that the format attribute has the compiler check
// every format string against its arguments, as a parameter pack cannot.
// NOLINTNEXTLINE(cert-dcl50-cpp)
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
    // The same format and arguments: it writes the length just measured.
    static_cast<void>(std::vsnprintf(text.data(), text.size(), format, args));
    out.write(text.data(), length);
  }
  va_end(args);
}

// How one number of a triple is printed: printf's "%0*.*f" when zero-padded,
// else "%*.*f".
struct NumberFormat {
  int width;
  int precision;
  bool zero_padded;
};

struct TripleFormat {
  NumberFormat min;
  NumberFormat ave;
  NumberFormat max;
};

constexpr NumberFormat kWhole{0, 0, false};
constexpr TripleFormat kWholes{kWhole, kWhole, kWhole};
constexpr TripleFormat kNarrowCounts{
    {1, 0, false}, {2, 0, false}, {3, 0, false}};
constexpr TripleFormat kFileCounts{{4, 0, false}, {4, 0, false}, {4, 0, false}};
constexpr TripleFormat kMegabytes{{1, 0, false}, {3, 0, false}, {4, 0, false}};
constexpr TripleFormat kRatios{{4, 2, true}, {4, 2, true}, {0, 2, false}};

void print_number(std::ostream& out, double value, const NumberFormat& f) {
  if (f.zero_padded) {
    print(out, "%0*.*f", f.width, f.precision, value);
  } else {
    print(out, "%*.*f", f.width, f.precision, value);
  }
}

// "min/ave/max" of one quantity in its colours, ending on the maximum's.
void print_triple(std::ostream& out, const Shown& shown,
                  const TripleFormat& format) {
  out << C_MIN;
  print_number(out, shown.min, format.min);
  out << C_TEXT "/" C_AVE;
  print_number(out, shown.ave, format.ave);
  out << C_TEXT "/" C_MAX;
  print_number(out, shown.max, format.max);
}

// A triple in a report line: the text before it, which quantity, and how.
struct Part {
  const char* before;
  stats::Quantity quantity;
  TripleFormat format;
};

// A line of the table: one or two triples, then the line's end.
struct Line {
  Part first;
  std::optional<Part> second;
  const char* end;
};

using stats::Quantity;

// clang-format off
const Line kLines[] = {
    {{"    " C_LABEL "Age: ", Quantity::kAge, kWholes}, std::nullopt, C_TEXT CRLF},
    {{"    " C_LABEL "Logons: ", Quantity::kLogons, kWholes},
     Part{C_TEXT " in ", Quantity::kDaysSinceFirstLogon, kWholes}, " " C_TEXT "days" CRLF},
    {{"    " C_LABEL "Last Online: ", Quantity::kDaysSinceLastLogon, kWholes}, std::nullopt,
     " " C_TEXT "days ago" CRLF},
    {{"    " C_LABEL "Time Online: ", Quantity::kTimeOnline, kWholes}, std::nullopt,
     C_TEXT " hours" CRLF},
    {{"    " C_LABEL "Modem Speed: ", Quantity::kModemSpeed, kWholes}, std::nullopt,
     C_TEXT CRLF CRLF},
    {{"    " C_LABEL "Email sent:  ", Quantity::kEmailSent, kNarrowCounts},
     Part{C_TEXT "   " C_LABEL "Feedback sent: ", Quantity::kFeedbackSent, kWholes}, C_TEXT CRLF},
    {{"    " C_LABEL "Msgs Posted: ", Quantity::kMsgsPosted, kNarrowCounts},
     Part{C_TEXT "   " C_LABEL "Msgs Read:     ", Quantity::kMsgsRead, kWholes}, C_TEXT CRLF},
    {{"    " C_LABEL "Chains Run:  ", Quantity::kChainsRun, kNarrowCounts},
     Part{C_TEXT "   " C_LABEL "Gfiles Read:   ", Quantity::kGfilesRead, kWholes},
     C_TEXT CRLF CRLF},
    {{"    " C_LABEL "Uploads:   ", Quantity::kUploads, kFileCounts},
     Part{C_TEXT " files ", Quantity::kUploadKb, kMegabytes}, C_TEXT " megabytes" CRLF},
    {{"    " C_LABEL "Downloads: ", Quantity::kDownloads, kFileCounts},
     Part{C_TEXT " files ", Quantity::kDownloadKb, kMegabytes}, C_TEXT " megabytes" CRLF},
    {{"    " C_LABEL "Ratio:     ", Quantity::kRatio, kRatios}, std::nullopt, C_TEXT CRLF},
};
// clang-format on

void print_part(std::ostream& out, const ShownValues& shown, const Part& part) {
  out << part.before;
  print_triple(out, shown[stats::index_of(part.quantity)], part.format);
}

// The unit each quantity is shown in, as a number of its own units.
double unit_of(Quantity quantity) {
  switch (quantity) {
    case Quantity::kTimeOnline:
      return kSecondsPerHour;
    case Quantity::kUploadKb:
    case Quantity::kDownloadKb:
      return kKilobytesPerMegabyte;
    default:
      return 1.0;
  }
}

Shown shown(const stats::Statistic& statistic, std::int64_t user_count,
            double unit) {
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
  const double uploaded = statistics[Quantity::kUploadKb].sum;
  const double downloaded = statistics[Quantity::kDownloadKb].sum;
  const double average = downloaded <= 1.0 ? 1.0 : uploaded / downloaded;
  const stats::Statistic ratio = statistics[Quantity::kRatio];
  return {ratio.min, average, ratio.max};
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

ShownValues shown_values(const stats::UserStatistics& statistics,
                         std::int64_t user_count) {
  ShownValues values;
  for (const stats::QuantityName& q : stats::kQuantities) {
    values[stats::index_of(q.quantity)] =
        q.quantity == Quantity::kRatio
            ? shown_ratio(statistics, user_count)
            : shown(statistics[q.quantity], user_count, unit_of(q.quantity));
  }
  return values;
}

void write_statistic_lines(std::ostream& out,
                           const stats::UserStatistics& statistics,
                           std::int64_t user_count) {
  const ShownValues shown = shown_values(statistics, user_count);
  for (const Line& line : kLines) {
    print_part(out, shown, line.first);
    if (line.second) {
      print_part(out, shown, *line.second);
    }
    out << line.end;
  }
}

}  // namespace report
