// The history's lines: what a run writes reads back as that run; damaged
// lines are counted and skipped however the history comes in pieces; the
// charts take the last runs and the calls between them.
#include "report/history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dates/civil_date.h"
#include "support/history_line.h"

namespace report {
namespace {

using testing_support::history_line;

TEST(HistoryLine, IsOneLineThatReadsBackAsItsRun) {
  const std::string line = history_line("2026-12-22T04:30:00+01:00", 3, 7);
  ASSERT_EQ(1, std::count(line.begin(), line.end(), '\n'));
  ASSERT_EQ('\n', line.back());
  const std::optional<HistoryEntry> entry = history_entry(line);
  ASSERT_TRUE(entry);
  EXPECT_EQ("2026-12-22T04:30:00+01:00", entry->generated_at);
  EXPECT_EQ(3, entry->user_count);
  EXPECT_EQ(21.0, entry->logons_total);
  // No user: the figures are null, the totals 0 (the ratio's null).
  const std::string empty = history_line("2026-12-22T04:30:00Z", 0, 0);
  EXPECT_NE(std::string::npos,
            empty.find("\"logons\":{\"min\":null,\"avg\":null,\"max\":null,"
                       "\"total\":0.0}"))
      << empty;
  EXPECT_NE(std::string::npos,
            empty.find("\"ratio\":{\"min\":null,\"avg\":null,\"max\":null,"
                       "\"total\":null}"))
      << empty;
}

// The reader's findings, given `text` in pieces of `piece` bytes.
struct Read {
  // The runs are told apart by their user counts, so each test line is given a different one.
  std::vector<std::int64_t> user_counts;
  std::int64_t damaged;
  // Counted from 1, good lines included; 0 when no line is damaged.
  std::int64_t first_damaged;
  bool ends_with_line_end;
};

Read read_in_pieces(const std::string& text, std::size_t piece,
                    std::int64_t first_day = kEveryDay) {
  HistoryReader reader(first_day);
  for (std::size_t at = 0; at < text.size(); at += piece) {
    reader.write(std::string_view(text).substr(at, piece));
  }
  reader.finish();
  Read read{{},
            reader.damaged_lines(),
            reader.first_damaged_line(),
            reader.ends_with_line_end()};
  for (const HistoryEntry& entry : reader.entries()) {
    read.user_counts.push_back(entry.user_count);
  }
  return read;
}

TEST(HistoryReader, SkipsDamagedLinesWhereverThePiecesAreCut) {
  const std::string one = history_line("2026-12-20T04:30:00Z", 1, 1);
  const std::string two = history_line("2026-12-21T04:30:00Z", 2, 1);
  const std::string three = history_line("2026-12-22T04:30:00Z", 3, 1);
  std::string crlf = two;
  crlf.insert(crlf.size() - 1, "\r");
  struct Case {
    const char* what;
    std::string text;
    Read want;
  };
  const Case cases[] = {
      {"whole", one + two + three, {{1, 2, 3}, 0, 0, true}},
      {"empty", "", {{}, 0, 0, true}},
      {"blank lines", "\n" + one + "  \n\n" + two, {{1, 2}, 0, 0, true}},
      {"a line edited on DOS", one + crlf, {{1, 2}, 0, 0, true}},
      {"a line of a lone CR", one + "\r\n" + two, {{1, 2}, 0, 0, true}},
      {"blank lines edited on DOS",
       "\r\n" + one + " \r\n\t\r\n" + two,
       {{1, 2}, 0, 0, true}},
      {"a lone CR at the end", one + "\r", {{1}, 0, 0, false}},
      {"a run and a CR at the end",
       one + crlf.substr(0, crlf.size() - 1),
       {{1, 2}, 0, 0, false}},
      {"a line of two CRs", one + "\r\r\n" + two, {{1, 2}, 1, 2, true}},
      {"a CR without its LF between two runs",
       one.substr(0, one.size() - 1) + "\r" + two + three,
       {{3}, 1, 1, true}},
      {"cut by a crash at the end",
       one + two.substr(0, 40),
       {{1}, 1, 2, false}},
      {"cut by a crash, then a run",
       one + two.substr(0, 40) + "\n" + three,
       {{1, 3}, 1, 2, true}},
      {"edited by hand",
       one + "hello\n" + "{\"user_count\":4}\n" + three,
       {{1, 3}, 2, 2, true}},
      {"a count that is not one",
       one + "{\"generated_at\":\"2026-12-21T00:00:00Z\",\"user_count\":-1,"
             "\"statistics\":{\"logons\":{\"total\":1}}}\n",
       {{1}, 1, 2, true}},
      {"a total too large to count",
       one + "{\"generated_at\":\"2026-12-21T00:00:00Z\",\"user_count\":1,"
             "\"statistics\":{\"logons\":{\"total\":1e999}}}\n",
       {{1}, 1, 2, true}},
      {"too long",
       std::string(kLongestHistoryLine + 1, ' ') + "\n" + three,
       {{3}, 1, 1, true}},
      {"too long at the end",
       one + std::string(kLongestHistoryLine + 1, 'x'),
       {{1}, 1, 2, false}},
  };
  for (const Case& c : cases) {
    for (const std::size_t piece :
         {c.text.size() + 1, std::size_t{1}, std::size_t{7}}) {
      SCOPED_TRACE(std::string(c.what) + ", pieces of " +
                   std::to_string(piece));
      const Read read = read_in_pieces(c.text, piece);
      EXPECT_EQ(c.want.user_counts, read.user_counts);
      EXPECT_EQ(c.want.damaged, read.damaged);
      EXPECT_EQ(c.want.first_damaged, read.first_damaged);
      EXPECT_EQ(c.want.ends_with_line_end, read.ends_with_line_end);
    }
  }
}

// The tail reader's findings, given `text` from its end in pieces of `piece`
// bytes, until it is done or at the start.
struct TailRead {
  Read read;
  bool from_end;
  std::int64_t bytes_read;
  std::string first_run_at;  // the generated_at of the first run kept
};

TailRead read_from_end(const std::string& text, std::size_t piece,
                       std::int64_t first_day = kEveryDay) {
  HistoryTailReader reader(first_day);
  std::size_t end = text.size();
  while (end > 0 && !reader.done()) {
    const std::size_t start = end > piece ? end - piece : 0;
    reader.write_before(std::string_view(text).substr(start, end - start));
    end = start;
  }
  if (end == 0) {
    reader.finish();
  }
  TailRead tail{{{}, reader.damaged_lines(), reader.first_damaged_line(), true},
                reader.counted_from_end(),
                reader.bytes_read(),
                reader.entries().empty()
                    ? std::string()
                    : reader.entries().front().generated_at};
  for (const HistoryEntry& entry : reader.entries()) {
    tail.read.user_counts.push_back(entry.user_count);
  }
  return tail;
}

// "2026-01-01T04:30:00Z" and the nights after it: run `night`'s time.
std::string night_time(int night) {
  const dates::CivilDate date =
      dates::civil_from_days(dates::days_from_civil(2026, 1, 1) + night);
  const auto two_digits = [](int value) {
    return std::string(1, static_cast<char>('0' + value / 10)) +
           static_cast<char>('0' + value % 10);
  };
  return std::to_string(date.year) + '-' + two_digits(date.month) + '-' +
         two_digits(date.day) + "T04:30:00Z";
}

// `count` runs from `first` on, one a night, run i with i users of one
// logon each.
std::string runs(int first, int count) {
  std::string text;
  for (int run = first; run < first + count; ++run) {
    text += history_line(night_time(run), run, 1);
  }
  return text;
}

// The first day the page draws for a run on the night after run `last`.
std::int64_t window_after(int last) {
  return first_day_shown(night_time(last + 1));
}

// Read from its end, a history gives the runs it gives read whole, and the
// damaged lines among the lines read from the first run kept on: all of
// them when it holds no run before the first day drawn. Here that is the
// night of run 12: the page of a run on the night after run 100.
TEST(HistoryTailReader, FindsWhatTheWholeHistoryGivesWhereverCut) {
  const std::string one = history_line("2026-12-20T04:30:00Z", 1, 1);
  const std::string two = history_line("2026-12-21T04:30:00Z", 2, 1);
  const std::string three = history_line("2026-12-22T04:30:00Z", 3, 1);
  const std::string long_line(kLongestHistoryLine + 1, 'x');
  const std::string longest(kLongestHistoryLine, ' ');
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"empty", ""},
      {"a line end alone", "\n"},
      {"three runs", one + two + three},
      {"blank lines and CRs", "\r\n" + one + " \r\n\t\r\n" + two + "\r"},
      {"a line of two CRs", one + "\r\r\n" + two},
      {"cut by a crash at the end", one + two.substr(0, 40)},
      {"edited by hand", "hello\n" + one + "{}\n\n" + three + "x"},
      {"too long", long_line + "\n" + three + long_line},
      {"as long as may be", longest + "\n" + one + longest},
      {"runs to the first day drawn", "junk\n" + runs(12, 89) + "junk\n"},
      {"a run before it", "junk\n" + runs(11, 90) + "junk\n"},
      {"two runs before it", "junk\n" + runs(10, 91) + "junk\n"},
      {"junk among many runs", runs(1, 2) + "junk\n" + runs(3, 93) + "hello\n" +
                                   runs(96, 5) + "\n\r\n" +
                                   three.substr(0, 20)},
      {"a run too long among many",
       runs(1, 10) + long_line + "\n" + runs(11, 85) + long_line},
  };
  const std::int64_t first_day = window_after(100);
  for (const Case& c : cases) {
    const Read whole = read_in_pieces(c.text, c.text.size() + 1, first_day);
    for (const std::size_t piece : {c.text.size() + 1, std::size_t{1},
                                    std::size_t{7}, std::size_t{4096}}) {
      SCOPED_TRACE(std::string(c.what) + ", pieces of " +
                   std::to_string(piece));
      const TailRead tail = read_from_end(c.text, piece, first_day);
      EXPECT_EQ(whole.user_counts, tail.read.user_counts);
      if (!tail.from_end) {
        EXPECT_EQ(whole.damaged, tail.read.damaged);
        EXPECT_EQ(whole.first_damaged, tail.read.first_damaged);
        EXPECT_EQ(static_cast<std::int64_t>(c.text.size()), tail.bytes_read);
        continue;
      }
      // The lines read, read whole.
      ASSERT_LE(tail.bytes_read, static_cast<std::int64_t>(c.text.size()));
      const std::string lines_read = c.text.substr(
          c.text.size() - static_cast<std::size_t>(tail.bytes_read));
      HistoryReader reader(first_day);
      reader.write(lines_read);
      reader.finish();
      EXPECT_EQ(reader.entries().size(), tail.read.user_counts.size());
      // It stopped at the first run before the first day drawn.
      EXPECT_EQ(night_time(11), tail.first_run_at);
      EXPECT_EQ(reader.damaged_lines(), tail.read.damaged);
      EXPECT_EQ(reader.first_damaged_line() == 0
                    ? 0
                    : reader.lines() - reader.first_damaged_line() + 1,
                tail.read.first_damaged);
    }
  }
}

// The figures spelt out: of two damaged lines, the one before the runs kept
// is not read; the other is the sixth line from the end. The runs kept are
// those of the last 89 nights, drawn with the run of the night after, and
// the one before them.
TEST(HistoryTailReader, CountsTheDamagedLinesFromTheEndAmongThoseRead) {
  const std::string text =
      runs(1, 2) + "junk\n" + runs(3, 93) + "hello\n" + runs(96, 5);
  for (const std::size_t piece : {std::size_t{1}, std::size_t{1000}}) {
    SCOPED_TRACE(piece);
    const TailRead tail = read_from_end(text, piece, window_after(100));
    ASSERT_EQ(90u, tail.read.user_counts.size());
    EXPECT_EQ(11, tail.read.user_counts.front());
    EXPECT_EQ(100, tail.read.user_counts.back());
    EXPECT_EQ(1, tail.read.damaged);
    EXPECT_EQ(6, tail.read.first_damaged);
    EXPECT_TRUE(tail.from_end);
  }
  const TailRead short_one =
      read_from_end(runs(1, 2) + "junk\n" + runs(3, 3), 5, window_after(5));
  EXPECT_EQ((std::vector<std::int64_t>{1, 2, 3, 4, 5}),
            short_one.read.user_counts);
  EXPECT_EQ(1, short_one.read.damaged);
  EXPECT_EQ(3, short_one.read.first_damaged);
  EXPECT_FALSE(short_one.from_end);
}

// The reader keeps the runs the page shows and the one before the first of
// them, whose logons give the first calls bar: a board that runs every
// night, run i on night i with i users of i logons, this run on the night
// after the last.
TEST(HistoryReader, KeepsTheRunsShownAndTheOneBeforeThem) {
  struct Case {
    int runs;
    std::size_t kept;
    std::int64_t first_shown_users;
    std::size_t calls_bars;
    std::int64_t first_calls;  // i * i - (i - 1) * (i - 1)
  };
  const Case cases[] = {
      {89, 89, 1, 89, 3},  // every run shown; the first has no calls
      {90, 90, 2, 90, 3},  // the first run gives the first bar
      {100, 90, 12, 90, 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runs);
    HistoryReader reader(window_after(c.runs));
    for (int run = 1; run <= c.runs; ++run) {
      reader.write(history_line(night_time(run), run, run));
    }
    reader.finish();
    EXPECT_EQ(c.kept, reader.entries().size());
    std::deque<HistoryEntry> entries = reader.entries();
    const double now = c.runs + 1;
    entries.push_back({night_time(c.runs + 1), c.runs + 1, now * now});
    const std::vector<render::Chart> charts = history_charts(entries);
    ASSERT_EQ(2u, charts.size());
    ASSERT_EQ(90u, charts[0].points.size());
    EXPECT_EQ(c.first_shown_users, charts[0].points.front().value);
    EXPECT_EQ(c.runs + 1, charts[0].points.back().value);
    EXPECT_EQ(c.calls_bars, charts[1].points.size());
    EXPECT_EQ(c.first_calls, charts[1].points.front().value);
  }
}

// However many runs a night, the reader keeps the latest kMostRunsShown and
// the one before them, read whole or from the end.
TEST(HistoryReader, KeepsNoMoreThanTheMostRunsShown) {
  std::string text;
  for (int run = 1; run <= 2200; ++run) {
    text += history_line("2026-01-01T04:30:00Z", run, 1);
  }
  const std::int64_t first_day = first_day_shown("2026-01-01T05:00:00Z");
  const Read whole = read_in_pieces(text, text.size() + 1, first_day);
  ASSERT_EQ(2161u, whole.user_counts.size());
  EXPECT_EQ(40, whole.user_counts.front());
  EXPECT_EQ(whole.user_counts,
            read_from_end(text, 4096, first_day).read.user_counts);
}

// A history read from its end is read no further back than the first run
// before the first day drawn.
TEST(HistoryTailReader, StopsAtTheFirstRunBeforeTheFirstDayDrawn) {
  const std::string text = "junk\n" + runs(1, 5);
  // A run on the night of run 92 draws the nights of runs 3 to 92.
  const TailRead tail = read_from_end(text, 7, first_day_shown(night_time(92)));
  EXPECT_EQ((std::vector<std::int64_t>{2, 3, 4, 5}), tail.read.user_counts);
  EXPECT_EQ(static_cast<std::int64_t>(runs(2, 4).size()), tail.bytes_read);
  EXPECT_EQ(0, tail.read.damaged);
  EXPECT_TRUE(tail.from_end);
}

TEST(RunDay, ReadsTheDateARunsTimeStartsWith) {
  struct Case {
    const char* generated_at;
    std::optional<std::int64_t> day;
  };
  const Case cases[] = {
      {"1970-01-01T00:00:00Z", 0},
      {"2026-12-22T04:30:00+01:00", dates::days_from_civil(2026, 12, 22)},
      {"2024-02-29", dates::days_from_civil(2024, 2, 29)},
      {"2026-02-29T04:30:00Z", std::nullopt},
      {"2026-13-01T04:30:00Z", std::nullopt},
      {"2026-00-10T04:30:00Z", std::nullopt},
      {"2026-12-00T04:30:00Z", std::nullopt},
      {"2026-12-32T04:30:00Z", std::nullopt},
      {"2026/12/22T04:30:00Z", std::nullopt},
      {"20x6-12-22T04:30:00Z", std::nullopt},
      {"2026-12-2", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.generated_at);
    EXPECT_EQ(c.day, run_day(c.generated_at));
  }
  EXPECT_EQ(dates::days_from_civil(2026, 9, 24),
            first_day_shown("2026-12-22T23:59:59-05:00"));
  EXPECT_EQ(kEveryDay, first_day_shown("no date"));
}

TEST(SincePreviousRun, GivesTheUsersAddedAndTheCallsSinceTheRunBefore) {
  struct Case {
    std::string name;
    std::deque<HistoryEntry> entries;  // this run last
    bool any;
    std::int64_t users_added;
    std::int64_t calls;
    std::string previous_run;
  };
  const Case cases[] = {
      {"first run", {{"2026-01-02T04:30:00Z", 10, 100}}, false, 0, 0, ""},
      {"users added",
       {{"2026-01-01T04:30:00Z", 7, 150}, {"2026-01-02T04:30:00Z", 10, 200}},
       true,
       3,
       50,
       "2026-01-01T04:30:00Z"},
      // Users removed, and their logons: no call is counted below 0.
      {"users removed",
       {{"2026-01-01T04:30:00+01:00", 10, 300},
        {"2026-01-02T04:30:00+01:00", 4, 120}},
       true,
       -6,
       0,
       "2026-01-01T04:30:00+01:00"},
      {"the run before the last",
       {{"2025-12-31T04:30:00Z", 1, 10},
        {"2026-01-01T04:30:00Z", 2, 20},
        {"2026-01-02T04:30:00Z", 2, 45}},
       true,
       0,
       25,
       "2026-01-01T04:30:00Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<SincePrevious> since = since_previous_run(c.entries);
    ASSERT_EQ(c.any, since.has_value());
    if (since) {
      EXPECT_EQ(c.users_added, since->users_added);
      EXPECT_EQ(c.calls, since->calls);
      EXPECT_EQ(c.previous_run, since->previous_run);
    }
  }
}

TEST(HistoryCharts, DrawTheLastRunsAndTheCallsBetweenThem) {
  std::deque<HistoryEntry> entries;
  EXPECT_TRUE(history_charts(entries).empty());
  // A last run whose date cannot be read has no days to draw.
  entries.push_back({"2026-01-01T04:30:00Z", 10, 100});
  entries.push_back({"the night of the 2nd", 10, 110});
  EXPECT_TRUE(history_charts(entries).empty());
  entries.clear();
  entries.push_back({"2026-01-01T04:30:00Z", 10, 100});
  std::vector<render::Chart> charts = history_charts(entries);
  ASSERT_EQ(1u, charts.size());  // one run: no calls yet
  EXPECT_EQ(render::Chart::Kind::kLine, charts[0].kind);
  ASSERT_EQ(1u, charts[0].points.size());
  EXPECT_EQ("2026-01-01 04:30", charts[0].points[0].label);
  EXPECT_EQ(10, charts[0].points[0].value);
  EXPECT_EQ(1, charts[0].timeline_days);

  // 100 runs, one a night, the logons rising by the run's number; run 50
  // removed users and their logons.
  entries.clear();
  double logons = 0;
  for (int run = 1; run <= 100; ++run) {
    logons += run == 50 ? -500 : run;
    entries.push_back({night_time(run), run, logons});
  }
  charts = history_charts(entries);
  ASSERT_EQ(2u, charts.size());
  ASSERT_EQ(90u, charts[0].points.size());
  EXPECT_EQ(11, charts[0].points.front().value);
  EXPECT_EQ(100, charts[0].points.back().value);
  const std::vector<render::ChartPoint>& calls = charts[1].points;
  ASSERT_EQ(90u, calls.size());
  EXPECT_EQ(11, calls.front().value);
  EXPECT_EQ(0, calls[50 - 11].value);
  EXPECT_EQ(51, calls[51 - 11].value);
  EXPECT_EQ(100, calls.back().value);
  EXPECT_EQ(90, charts[1].timeline_days);
}

// Where each run stands: its night's day from the first drawn, a night
// without a run left empty, the runs of one night sharing it in turn.
TEST(HistoryCharts, PlaceTheRunsByTheirNights) {
  const std::deque<HistoryEntry> entries = {
      {"2026-03-01T04:30:00+01:00", 5, 10},
      {"2026-03-02T04:30:00+01:00", 6, 20},
      // no run on 2026-03-03
      {"2026-03-04T04:30:00+01:00", 7, 40},
      {"2026-03-04T05:10:00+01:00", 7, 45},
      {"2026-03-05T04:30:00+01:00", 8, 60},
  };
  const std::vector<render::Chart> charts = history_charts(entries);
  ASSERT_EQ(2u, charts.size());
  struct Place {
    std::string label;
    std::int64_t value;
    double day;
    double days;
  };
  const auto places = [](const render::Chart& chart) {
    std::vector<Place> out;
    for (const render::ChartPoint& point : chart.points) {
      out.push_back({point.label, point.value, point.day, point.days});
    }
    return out;
  };
  const std::vector<Place> users = places(charts[0]);
  const std::vector<Place> want_users = {{"2026-03-01 04:30", 5, 0, 1},
                                         {"2026-03-02 04:30", 6, 1, 1},
                                         {"2026-03-04 04:30", 7, 3, 0.5},
                                         {"2026-03-04 05:10", 7, 3.5, 0.5},
                                         {"2026-03-05 04:30", 8, 4, 1}};
  ASSERT_EQ(want_users.size(), users.size());
  for (std::size_t i = 0; i < users.size(); ++i) {
    SCOPED_TRACE(want_users[i].label);
    EXPECT_EQ(want_users[i].label, users[i].label);
    EXPECT_EQ(want_users[i].value, users[i].value);
    EXPECT_EQ(want_users[i].day, users[i].day);
    EXPECT_EQ(want_users[i].days, users[i].days);
  }
  const std::vector<Place> calls = places(charts[1]);
  ASSERT_EQ(4u, calls.size());
  EXPECT_EQ("2026-03-02 04:30", calls[0].label);
  EXPECT_EQ(10, calls[0].value);
  EXPECT_EQ(1, calls[0].day);
  EXPECT_EQ(20, calls[1].value);
  EXPECT_EQ(3, calls[1].day);
  EXPECT_EQ(5, calls[2].value);
  EXPECT_EQ(3.5, calls[2].day);
  EXPECT_EQ(0.5, calls[2].days);
  EXPECT_EQ(4, calls[3].day);
  EXPECT_EQ(5, charts[0].timeline_days);
  EXPECT_EQ(5, charts[1].timeline_days);
}

// The runs of the last 90 days up to the run's own: 89 days before it is
// drawn, 90 days before it is not, but gives the next run its calls; a run
// dated after it is not drawn.
TEST(HistoryCharts, DrawTheRunsOfTheLast90Days) {
  const std::deque<HistoryEntry> entries = {
      {"2026-03-02T04:30:00Z", 1, 10},  // 2026-05-31 less 90 days
      {"2026-03-03T04:30:00Z", 2, 25},  // less 89 days
      {"2026-06-01T04:30:00Z", 3, 30},  // after the run
      {"2026-05-31T04:30:00Z", 4, 70},  // this run
  };
  const std::vector<render::Chart> charts = history_charts(entries);
  ASSERT_EQ(2u, charts.size());
  ASSERT_EQ(2u, charts[0].points.size());
  EXPECT_EQ(2, charts[0].points[0].value);
  EXPECT_EQ(0, charts[0].points[0].day);
  EXPECT_EQ(4, charts[0].points[1].value);
  EXPECT_EQ(89, charts[0].points[1].day);
  EXPECT_EQ(90, charts[0].timeline_days);
  ASSERT_EQ(2u, charts[1].points.size());
  EXPECT_EQ(15, charts[1].points[0].value);
  EXPECT_EQ(40, charts[1].points[1].value);
}

// The axis is marked at weeks up to 42 days, at months beyond.
TEST(HistoryCharts, MarkWeeksOrMonthsAsTheSpanNeeds) {
  struct Case {
    const char* first;
    const char* last;
    std::vector<std::pair<double, std::string>> ticks;
  };
  const Case cases[] = {
      // A Thursday to the Saturday after next: the first day and Mondays.
      {"2026-12-17T04:30:00Z",
       "2026-12-26T04:30:00Z",
       {{0, "17 Dec"}, {4, "21 Dec"}}},
      {"2026-12-21T04:30:00Z", "2026-12-21T05:30:00Z", {{0, "21 Dec"}}},
      // 42 days from a Monday: six weeks.
      {"2026-11-16T04:30:00Z",
       "2026-12-27T04:30:00Z",
       {{0, "16 Nov"},
        {7, "23 Nov"},
        {14, "30 Nov"},
        {21, "7 Dec"},
        {28, "14 Dec"},
        {35, "21 Dec"}}},
      // 43 days: the first of each month.
      {"2026-11-15T04:30:00Z", "2026-12-27T04:30:00Z", {{16, "Dec 2026"}}},
      {"2026-10-04T04:30:00Z",
       "2027-01-01T04:30:00Z",
       {{28, "Nov 2026"}, {58, "Dec 2026"}, {89, "Jan 2027"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    const std::deque<HistoryEntry> entries = {{c.first, 1, 1}, {c.last, 2, 2}};
    const std::vector<render::Chart> charts = history_charts(entries);
    ASSERT_EQ(2u, charts.size());
    std::vector<std::pair<double, std::string>> seen;
    for (const render::ChartTick& tick : charts[0].ticks) {
      seen.emplace_back(tick.day, tick.label);
    }
    EXPECT_EQ(c.ticks, seen);
  }
}

}  // namespace
}  // namespace report
