#include "report/report.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "report/colour_codes.h"

namespace report {
namespace {

constexpr char kThreeBars = '\xF0';  // CP437's three bars, around the name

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
  out << kMinimum;
  print_number(out, shown.min, format.min);
  out << kText << '/' << kAverage;
  print_number(out, shown.ave, format.ave);
  out << kText << '/' << kMaximum;
  print_number(out, shown.max, format.max);
}

// Text written as it stands, a piece after another: words and colour codes.
using Pieces = std::array<std::string_view, 4>;

void write_pieces(std::ostream& out, const Pieces& pieces) {
  for (const std::string_view piece : pieces) {
    out << piece;
  }
}

// A triple in a report line: the text before it, which quantity, how it is
// printed, and the width its label (when it has one) and ": " are padded to,
// so that the labels of a column line up. The unit the quantity is shown in,
// when it is not its own, follows the triple.
struct Part {
  Pieces before;
  stats::Quantity quantity;
  TripleFormat format;
  std::size_t label_width = 0;
};

// A line of the table: one or two triples, then the line's end.
struct Line {
  Part first;
  std::optional<Part> second;
  Pieces end;
};

using stats::Quantity;

// clang-format off
const Line kLines[] = {
    {{{"    "}, Quantity::kAge, kWholes}, std::nullopt, {kText, kLineEnd}},
    {{{"    "}, Quantity::kLogons, kWholes},
     Part{{kText, " in "}, Quantity::kDaysSinceFirstLogon, kWholes}, {" ", kText, "days", kLineEnd}},
    {{{"    "}, Quantity::kDaysSinceLastLogon, kWholes}, std::nullopt, {" ", kText, "days ago", kLineEnd}},
    {{{"    "}, Quantity::kTimeOnline, kWholes}, std::nullopt, {kLineEnd}},
    {{{"    "}, Quantity::kModemSpeed, kWholes}, std::nullopt, {kText, kLineEnd, kLineEnd}},
    {{{"    "}, Quantity::kEmailSent, kNarrowCounts, 13},
     Part{{kText, "   "}, Quantity::kFeedbackSent, kWholes, 15}, {kText, kLineEnd}},
    {{{"    "}, Quantity::kMsgsPosted, kNarrowCounts, 13},
     Part{{kText, "   "}, Quantity::kMsgsRead, kWholes, 15}, {kText, kLineEnd}},
    {{{"    "}, Quantity::kChainsRun, kNarrowCounts, 13},
     Part{{kText, "   "}, Quantity::kGfilesRead, kWholes, 15}, {kText, kLineEnd, kLineEnd}},
    {{{"    "}, Quantity::kUploads, kFileCounts, 11},
     Part{{kText, " files "}, Quantity::kUploadKb, kMegabytes}, {kLineEnd}},
    {{{"    "}, Quantity::kDownloads, kFileCounts, 11},
     Part{{kText, " files "}, Quantity::kDownloadKb, kMegabytes}, {kLineEnd}},
    {{{"    "}, Quantity::kRatio, kRatios, 11}, std::nullopt, {kText, kLineEnd}},
};
// clang-format on

// "Label: " in the label's colour, padded with spaces to `width`.
void print_label(std::ostream& out, std::string_view label, std::size_t width) {
  std::string text = std::string(label) + ": ";
  if (text.size() < width) {
    text.append(width - text.size(), ' ');
  }
  out << kLabel << text;
}

void print_part(std::ostream& out, const ShownValues& shown, const Part& part) {
  const stats::QuantityRow& row = stats::row_of(part.quantity);
  write_pieces(out, part.before);
  if (!row.label.empty()) {
    print_label(out, row.label, part.label_width);
  }
  print_triple(out, shown[stats::index_of(part.quantity)], part.format);
  if (!row.shown_in.name.empty()) {
    out << kText << ' ' << row.shown_in.name;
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
  out << kHeading << "System user statistics for " << kBar << kThreeBars
      << kSystemName << ' ' << system_name << ' ' << kBar << kThreeBars << kText
      << kLineEnd << kLineEnd;
  out << "  " << kHeading << "Number of Users: " << kCount << user_count
      << kText << kLineEnd;
  out << "  " << kHeading << "User Statistics:" << kText << '(' << kMinimum
      << "min" << kText << '/' << kAverage << "ave" << kText << '/' << kMaximum
      << "max" << kText << ')' << kLineEnd;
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
    write_pieces(out, line.end);
  }
}

}  // namespace report
