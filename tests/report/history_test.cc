// The history's lines: what a run writes reads back as that run; damaged
// lines are counted and skipped however the history comes in pieces; the
// charts take the last runs and the calls between them.
#include "report/history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  std::vector<std::int64_t> user_counts;
  std::int64_t damaged;
  std::int64_t first_damaged;
  bool ends_with_line_end;
};

Read read_in_pieces(const std::string& text, std::size_t piece) {
  HistoryReader reader;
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
};

TailRead read_from_end(const std::string& text, std::size_t piece) {
  HistoryTailReader reader;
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
                reader.bytes_read()};
  for (const HistoryEntry& entry : reader.entries()) {
    tail.read.user_counts.push_back(entry.user_count);
  }
  return tail;
}

// `count` runs from `first` on, run i with i users of one logon each.
std::string runs(int first, int count) {
  std::string text;
  for (int run = first; run < first + count; ++run) {
    text += history_line("2026-01-01T04:30:00Z", run, 1);
  }
  return text;
}

// Read from its end, a history gives the runs it gives read whole, and the
// damaged lines among the lines read from the first run kept on: all of
// them when it holds no more runs than that.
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
      {"91 runs and junk", "junk\n" + runs(1, 91) + "junk\n"},
      {"92 runs and junk", "junk\n" + runs(1, 92) + "junk\n"},
      {"junk among many runs", runs(1, 2) + "junk\n" + runs(3, 93) + "hello\n" +
                                   runs(96, 5) + "\n\r\n" +
                                   three.substr(0, 20)},
      {"a run too long among many",
       runs(1, 10) + long_line + "\n" + runs(11, 85) + long_line},
  };
  for (const Case& c : cases) {
    const Read whole = read_in_pieces(c.text, c.text.size() + 1);
    for (const std::size_t piece : {c.text.size() + 1, std::size_t{1},
                                    std::size_t{7}, std::size_t{4096}}) {
      SCOPED_TRACE(std::string(c.what) + ", pieces of " +
                   std::to_string(piece));
      const TailRead tail = read_from_end(c.text, piece);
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
      HistoryReader reader;
      reader.write(lines_read);
      reader.finish();
      EXPECT_EQ(reader.entries().size(), tail.read.user_counts.size());
      EXPECT_EQ(kHistoryShown + 1, tail.read.user_counts.size());
      EXPECT_EQ(reader.damaged_lines(), tail.read.damaged);
      EXPECT_EQ(reader.first_damaged_line() == 0
                    ? 0
                    : reader.lines() - reader.first_damaged_line() + 1,
                tail.read.first_damaged);
    }
  }
}

// The figures spelt out: of two damaged lines, the one before the runs kept
// is not read; the other is the sixth line from the end.
TEST(HistoryTailReader, CountsTheDamagedLinesFromTheEndAmongThoseRead) {
  const std::string text =
      runs(1, 2) + "junk\n" + runs(3, 93) + "hello\n" + runs(96, 5);
  for (const std::size_t piece : {std::size_t{1}, std::size_t{1000}}) {
    SCOPED_TRACE(piece);
    const TailRead tail = read_from_end(text, piece);
    ASSERT_EQ(91u, tail.read.user_counts.size());
    EXPECT_EQ(10, tail.read.user_counts.front());
    EXPECT_EQ(100, tail.read.user_counts.back());
    EXPECT_EQ(1, tail.read.damaged);
    EXPECT_EQ(6, tail.read.first_damaged);
    EXPECT_TRUE(tail.from_end);
  }
  const TailRead short_one =
      read_from_end(runs(1, 2) + "junk\n" + runs(3, 3), 5);
  EXPECT_EQ((std::vector<std::int64_t>{1, 2, 3, 4, 5}),
            short_one.read.user_counts);
  EXPECT_EQ(1, short_one.read.damaged);
  EXPECT_EQ(3, short_one.read.first_damaged);
  EXPECT_FALSE(short_one.from_end);
}

// The reader keeps the runs the page shows and the one before the first of
// them, whose logons give the first calls bar. Run i has i users of i logons.
TEST(HistoryReader, KeepsTheRunsShownAndTheOneBeforeThem) {
  struct Case {
    int runs;
    std::size_t kept;
    std::int64_t first_shown_users;
    std::size_t calls_bars;
    std::int64_t first_calls;  // i * i - (i - 1) * (i - 1)
  };
  const Case cases[] = {
      {90, 90, 1, 89, 3},  // every run shown; the first has no calls
      {91, 91, 2, 90, 3},  // the first run gives the first bar
      {100, 91, 11, 90, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runs);
    HistoryReader reader;
    for (int run = 1; run <= c.runs; ++run) {
      reader.write(history_line("2026-01-01T04:30:00Z", run, run));
    }
    reader.finish();
    EXPECT_EQ(c.kept, reader.entries().size());
    const std::vector<render::Chart> charts = history_charts(reader.entries());
    ASSERT_EQ(2u, charts.size());
    ASSERT_EQ(90u, charts[0].points.size());
    EXPECT_EQ(c.first_shown_users, charts[0].points.front().value);
    EXPECT_EQ(c.runs, charts[0].points.back().value);
    EXPECT_EQ(c.calls_bars, charts[1].points.size());
    EXPECT_EQ(c.first_calls, charts[1].points.front().value);
  }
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
  entries.push_back({"2026-01-01T04:30:00Z", 10, 100});
  std::vector<render::Chart> charts = history_charts(entries);
  ASSERT_EQ(1u, charts.size());  // one run: no calls yet
  EXPECT_EQ(render::Chart::Kind::kLine, charts[0].kind);
  ASSERT_EQ(1u, charts[0].points.size());
  EXPECT_EQ("2026-01-01", charts[0].points[0].label);
  EXPECT_EQ(10, charts[0].points[0].value);

  // 100 runs, the logons rising by the run's number; run 50 removed users
  // and their logons.
  entries.clear();
  double logons = 0;
  for (int run = 1; run <= 100; ++run) {
    logons += run == 50 ? -500 : run;
    entries.push_back({"2026-01-01T04:30:00Z", run, logons});
  }
  charts = history_charts(entries);
  ASSERT_EQ(2u, charts.size());
  ASSERT_EQ(kHistoryShown, charts[0].points.size());
  EXPECT_EQ(11, charts[0].points.front().value);
  EXPECT_EQ(100, charts[0].points.back().value);
  const std::vector<render::ChartPoint>& calls = charts[1].points;
  ASSERT_EQ(kHistoryShown, calls.size());
  EXPECT_EQ(11, calls.front().value);
  EXPECT_EQ(0, calls[50 - 11].value);
  EXPECT_EQ(51, calls[51 - 11].value);
  EXPECT_EQ(100, calls.back().value);
  EXPECT_FALSE(charts[1].labels_every_point);
}

}  // namespace
}  // namespace report
