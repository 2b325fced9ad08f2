#include "report/report.h"

#include <cstdarg>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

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

// A triple in a report line: the text before it, which quantity, how it is
// printed, and the width its label (when it has one) and ": " are padded to,
// so that the labels of a column line up. The unit the quantity is shown in,
// when it is not its own, follows the triple.
struct Part {
  const char* before;
  stats::Quantity quantity;
  TripleFormat format;
  std::size_t label_width = 0;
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
    {{"    ", Quantity::kAge, kWholes}, std::nullopt, C_TEXT CRLF},
    {{"    ", Quantity::kLogons, kWholes},
     Part{C_TEXT " in ", Quantity::kDaysSinceFirstLogon, kWholes}, " " C_TEXT "days" CRLF},
    {{"    ", Quantity::kDaysSinceLastLogon, kWholes}, std::nullopt, " " C_TEXT "days ago" CRLF},
    {{"    ", Quantity::kTimeOnline, kWholes}, std::nullopt, CRLF},
    {{"    ", Quantity::kModemSpeed, kWholes}, std::nullopt, C_TEXT CRLF CRLF},
    {{"    ", Quantity::kEmailSent, kNarrowCounts, 13},
     Part{C_TEXT "   ", Quantity::kFeedbackSent, kWholes, 15}, C_TEXT CRLF},
    {{"    ", Quantity::kMsgsPosted, kNarrowCounts, 13},
     Part{C_TEXT "   ", Quantity::kMsgsRead, kWholes, 15}, C_TEXT CRLF},
    {{"    ", Quantity::kChainsRun, kNarrowCounts, 13},
     Part{C_TEXT "   ", Quantity::kGfilesRead, kWholes, 15}, C_TEXT CRLF CRLF},
    {{"    ", Quantity::kUploads, kFileCounts, 11},
     Part{C_TEXT " files ", Quantity::kUploadKb, kMegabytes}, CRLF},
    {{"    ", Quantity::kDownloads, kFileCounts, 11},
     Part{C_TEXT " files ", Quantity::kDownloadKb, kMegabytes}, CRLF},
    {{"    ", Quantity::kRatio, kRatios, 11}, std::nullopt, C_TEXT CRLF},
};
// clang-format on

// "Label: " in the label's colour, padded with spaces to `width`.
void print_label(std::ostream& out, std::string_view label, std::size_t width) {
  std::string text = std::string(label) + ": ";
  if (text.size() < width) {
    text.append(width - text.size(), ' ');
  }
  out << C_LABEL << text;
}

void print_part(std::ostream& out, const ShownValues& shown, const Part& part) {
  const stats::QuantityRow& row = stats::row_of(part.quantity);
  out << part.before;
  if (!row.label.empty()) {
    print_label(out, row.label, part.label_width);
  }
  print_triple(out, shown[stats::index_of(part.quantity)], part.format);
  if (!row.shown_in.name.empty()) {
    out << C_TEXT " " << row.shown_in.name;
  }
}

Shown shown(const stats::Statistic& statistic, std::int64_t user_count,
            double divisor) {
  if (user_count == 0) {
    return {0.0, 0.0, 0.0};
  }
  const double average = statistic.sum / static_cast<double>(user_count);
  return {statistic.min / divisor, average / divisor, statistic.max / divisor};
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
  for (const stats::QuantityRow& q : stats::kQuantities) {
    values[stats::index_of(q.quantity)] =
        q.quantity == Quantity::kRatio
            ? shown_ratio(statistics, user_count)
            : shown(statistics[q.quantity], user_count, q.shown_in.divisor);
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
