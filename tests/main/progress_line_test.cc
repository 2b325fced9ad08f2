// The "Processing user" line: its exact bytes, every line off a terminal, and
// at most one line per refresh interval on one.
#include "main/progress_line.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_platform.h"
#include "support/fake_time.h"

namespace vavuveve {
namespace {

using testing_support::FakeClock;
using testing_support::StringConsole;

std::string line(const std::string& slot, const std::string& total) {
  return "\r  Processing user #" + slot + " of " + total + "...";
}

TEST(ProgressLine, WritesTheSlotAndTheShownTotalWithoutALineEnd) {
  struct Case {
    std::int64_t slot;
    std::int64_t slot_count;
    std::string expected;
  };
  const Case cases[] = {
      {0, 4, "\r  Processing user #0 of 2..."},
      {0, 2, "\r  Processing user #0 of 0..."},
      {1, 3, "\r  Processing user #1 of 1..."},
      {0, 1, "\r  Processing user #0 of 65535..."},  // 16-bit wrap
      {100, 32767, "\r  Processing user #100 of 32765..."},
      {32767, 32768, "\r  Processing user #32767 of 32766..."},
      {65536, 70000, "\r  Processing user #65536 of 69998..."},
      {69999, 70000, "\r  Processing user #69999 of 69998..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    StringConsole console(false);
    FakeClock clock;
    ProgressLine progress(console, clock);
    progress.show(c.slot, c.slot_count);
    progress.finish();
    EXPECT_EQ(c.expected, console.text());
  }
}

TEST(ProgressLine, OffATerminalWritesEveryLine) {
  StringConsole console(false);
  FakeClock clock;
  ProgressLine progress(console, clock);
  std::string expected;
  for (int slot = 0; slot < 120; ++slot) {
    progress.show(slot, 122);
    expected += line(std::to_string(slot), "120");
  }
  EXPECT_EQ(expected, console.text());
  progress.finish();
  EXPECT_EQ(expected, console.text());
}

TEST(ProgressLine, OnATerminalShowsAtMostOneLinePerRefreshInterval) {
  // The fake clock moves on 1 ms for each show: slots 0, 50, 100 and 150
  // fall 50 ms apart, and finish() puts up the last slot, held back.
  StringConsole console(true);
  FakeClock clock;
  ProgressLine progress(console, clock);
  for (int slot = 0; slot < 200; ++slot) {
    progress.show(slot, 202);
  }
  const std::string shown = line("0", "200") + line("50", "200") +
                            line("100", "200") + line("150", "200");
  EXPECT_EQ(shown, console.flushed());
  EXPECT_EQ(shown, console.text());  // nothing written and left unflushed
  EXPECT_EQ(4, console.flushes());

  progress.finish();
  EXPECT_EQ(shown + line("199", "200"), console.flushed());
  EXPECT_EQ(5, console.flushes());
}

TEST(ProgressLine, OnATerminalShowsALineAsSoonAsTheIntervalHasPassed) {
  StringConsole console(true);
  FakeClock clock;
  ProgressLine progress(console, clock);
  clock.set_milliseconds(1000);
  progress.show(0, 10);  // at 1001 ms: the first line always shows
  progress.show(1, 10);  // at 1002 ms: held back
  clock.set_milliseconds(1049);
  progress.show(2, 10);  // at 1050 ms: 49 ms on, held back
  EXPECT_EQ(line("0", "8"), console.flushed());
  progress.show(3, 10);  // at 1051 ms: 50 ms on, shown
  EXPECT_EQ(line("0", "8") + line("3", "8"), console.flushed());

  clock.set_milliseconds(5000);
  progress.show(4, 10);  // long after: shown
  progress.finish();     // nothing held back: writes nothing
  EXPECT_EQ(line("0", "8") + line("3", "8") + line("4", "8"),
            console.flushed());
  EXPECT_EQ(console.flushed(), console.text());
  EXPECT_EQ(3, console.flushes());
}

// The number of the next slot is counted up in the line in place; a line
// composed afresh for each slot must read the same, through every carry.
TEST(ProgressLine, CountingUpInPlaceWritesWhatAFreshLineWrites) {
  const std::int64_t slot_counts[] = {1002, 32767, 120002};
  for (const std::int64_t slot_count : slot_counts) {
    SCOPED_TRACE(slot_count);
    StringConsole counted(false);
    StringConsole fresh(false);
    FakeClock clock;
    ProgressLine counting(counted, clock);
    for (std::int64_t slot = 0; slot < slot_count; ++slot) {
      counting.show(slot, slot_count);
      ProgressLine one_line(fresh, clock);
      one_line.show(slot, slot_count);
    }
    ASSERT_EQ(fresh.text(), counted.text());
  }
}

TEST(ProgressLine, FinishWithoutAnyLineWritesNothing) {
  const bool terminals[] = {false, true};
  for (const bool terminal : terminals) {
    SCOPED_TRACE(terminal);
    StringConsole console(terminal);
    FakeClock clock;
    ProgressLine progress(console, clock);
    progress.finish();
    EXPECT_EQ("", console.text());
  }
}

}  // namespace
}  // namespace vavuveve
