// Lines on standard error with their journal priorities, and the check of
// JOURNAL_STREAM's value against a file's device and inode.
#include "main/journal_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/fake_platform.h"

namespace vavuveve {
namespace {

using testing_support::StringConsole;

TEST(JournalLines, EachLineStartsWithThePriorityOfTheConsoleThatStartsIt) {
  StringConsole errors;
  JournalLines journal(errors);
  JournalConsole failures(journal, Priority::kFailure);
  JournalConsole warnings(journal, Priority::kWarning);
  JournalConsole text(journal, Priority::kText);
  text.write("\nbanner\n  Processing");
  text.write(" user #1...");
  warnings.write("a warning\n");
  text.write("two\nlines\n");
  failures.write("a re");
  failures.write("ason\n");
  text.write("");
  failures.flush();
  EXPECT_EQ(
      "<6>\n<6>banner\n<6>  Processing user #1...\n<4>a warning\n"
      "<6>two\n<6>lines\n<3>a reason\n",
      errors.text());
}

TEST(JournalLines, ALineOfTheSamePriorityGoesOnWithoutALineEnd) {
  StringConsole errors;
  JournalLines journal(errors);
  JournalConsole first(journal, Priority::kFailure);
  JournalConsole second(journal, Priority::kFailure);
  first.write("half");
  second.write(" and half\n");
  first.flush();
  EXPECT_EQ("<3>half and half\n", errors.text());
}

TEST(JournalStreamNames, OnlyTheDeviceAndInodeInDecimal) {
  struct Case {
    const char* value;
    bool names;
  };
  const Case cases[] = {
      {"2049:1234567", true},
      {"2049:1234568", false},
      {"2048:1234567", false},
      {"1234567:2049", false},
      {"2049", false},
      {"", false},
      {":", false},
      {"2049:", false},
      {":1234567", false},
      {"2049:1234567:", false},
      {" 2049:1234567", false},
      {"2049:1234567x", false},
      {"+2049:1234567", false},
      {"0x801:1234567", false},
      {"18446744073709551616:1234567", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(c.names, platform::journal_stream_names(c.value, 2049, 1234567));
  }
  EXPECT_TRUE(
      platform::journal_stream_names("18446744073709551615:0", UINT64_MAX, 0));
}

}  // namespace
}  // namespace vavuveve
