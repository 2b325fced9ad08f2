// The program's memory: --view of a file far larger than the address space it
// may take, in every form, and a run whose memory runs out, which ends with
// its message and status 255 rather than an abort. Both need the program
// alone (see app_runs_alone).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e/e2e_support.h"
#include "support/html_page.h"

namespace e2e {
namespace {

constexpr long kKiB = 1024;
constexpr long kMiB = 1024 * kKiB;

// Text that is `times` copies of `text`, one stretch after another.
struct Stretch {
  std::string text;
  long times;
};

// Bytes that come piece by piece, compared with the stretches as they come:
// nothing of them is kept.
class ExpectedBytes {
 public:
  explicit ExpectedBytes(std::vector<Stretch> stretches)
      : stretches_(std::move(stretches)) {}

  void take(std::string_view piece) {
    taken_ += static_cast<long long>(piece.size());
    while (matched_ && !piece.empty()) {
      skip_finished();
      if (index_ == stretches_.size()) {
        matched_ = false;
        return;
      }
      const std::string_view rest =
          std::string_view(stretches_[index_].text).substr(offset_);
      const std::size_t length = std::min(rest.size(), piece.size());
      matched_ = piece.substr(0, length) == rest.substr(0, length);
      offset_ += length;
      piece.remove_prefix(length);
    }
  }

  // True when what came was all of the stretches and nothing more.
  bool matched() {
    skip_finished();
    return matched_ && index_ == stretches_.size();
  }
  long long bytes_taken() const { return taken_; }

 private:
  // Moves past a copy that is complete, and past a stretch whose copies are.
  void skip_finished() {
    while (index_ < stretches_.size()) {
      const Stretch& stretch = stretches_[index_];
      if (offset_ == stretch.text.size()) {
        offset_ = 0;
        ++copies_;
      }
      if (copies_ < stretch.times && !stretch.text.empty()) {
        return;
      }
      ++index_;
      copies_ = 0;
    }
  }

  std::vector<Stretch> stretches_;
  std::size_t index_ = 0;
  long copies_ = 0;  // of the current stretch, complete
  std::size_t offset_ = 0;
  bool matched_ = true;
  long long taken_ = 0;
};

// Writes `stretches` to `path` a megabyte at a time.
void write_stretches(const std::string& path,
                     const std::vector<Stretch>& stretches) {
  std::ofstream out(path, std::ios::binary);
  for (const Stretch& stretch : stretches) {
    std::string block;
    long in_block = 0;
    while (in_block < stretch.times &&
           block.size() + stretch.text.size() <= std::size_t{kMiB}) {
      block += stretch.text;
      ++in_block;
    }
    for (long left = stretch.times; left > 0; left -= in_block) {
      const long copies = std::min(left, in_block);
      const std::size_t bytes =
          static_cast<std::size_t>(copies) * stretch.text.size();
      out.write(block.data(), static_cast<std::streamsize>(bytes));
    }
  }
  ASSERT_TRUE(out.flush()) << path;
}

// 64 million line ends (128 MiB) between a first and a last line, shown in
// an address space of 64 MiB: holding the file alone would not fit.
constexpr long kLineEnds = 64 * kMiB;
constexpr long kViewAddressSpace = 64 * kMiB;

TEST(Memory, ViewOfAFileLargerThanItsAddressSpaceStreamsInEveryForm) {
  if (!app_runs_alone()) {
    GTEST_SKIP() << "a sanitizer, valgrind or Wine needs more address space";
  }
  TempDir dir;
  const std::string first_line =
      "\x03"
      "5Start\t|\r\n";
  const std::string last_line =
      "\x03"
      "2end";
  write_stretches(dir / "BIG.ANS",
                  {{first_line, 1}, {"\r\n", kLineEnds}, {last_line, 1}});
  if (HasFatalFailure()) {
    return;
  }
  struct Case {
    std::string form;
    std::vector<Stretch> expected;
  };
  const Case cases[] = {
      {"bbs", {{first_line, 1}, {"\r\n", kLineEnds}, {last_line, 1}}},
      {"ansi",
       {{"\x1b[0;40;95mStart   |\x1b[0m\n", 1},
        {"\x1b[0m\n", kLineEnds},
        {"\x1b[0;40;93mend\x1b[0m", 1}}},
      {"html",
       {{testing_support::html_page_start("BIG.ANS") +
             "<span style=\"color:#FF55FF\">Start   |</span>\n",
         1},
        {"\n", kLineEnds},
        {"<span style=\"color:#FFFF55\">end</span>" +
             std::string(testing_support::kHtmlPageEnd),
         1}}},
      {"text", {{"Start   |\n", 1}, {"\n", kLineEnds}, {"end", 1}}},
  };
  RunOptions limited;
  limited.address_space_limit = kViewAddressSpace;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    ExpectedBytes expected(c.expected);
    StartedApp app(dir.path(), {"--view", "BIG.ANS", "--format=" + c.form},
                   limited);
    const RunResult result =
        app.finish([&](std::string_view piece) { expected.take(piece); });
    EXPECT_EQ(0, result.exit_status);
    EXPECT_EQ("", result.errors);
    EXPECT_TRUE(expected.matched()) << expected.bytes_taken() << " bytes came";
  }
}

// The least address space, in steps of 64 KiB, in which the program starts
// and shows its version; 0 when even 64 MiB is too little. Below it the C
// library itself cannot start the program.
long least_address_space_to_start(const TempDir& dir) {
  RunOptions options;
  for (long limit = 512 * kKiB; limit <= 64 * kMiB; limit += 64 * kKiB) {
    options.address_space_limit = limit;
    if (run_app(dir.path(), {"--version"}, options).exit_status == 0) {
      return limit;
    }
  }
  return 0;
}

// The program copies its arguments first of all. Twelve of 100 KiB take
// their room on the stack at the start, and as much again once copied: given
// room for the first and a quarter of a megabyte more, the copies fail,
// whatever else the program needs at its start.
TEST(Memory, ARunWithoutMemoryForItsArgumentsEndsWithItsMessageAnd255) {
  if (!app_runs_alone()) {
    GTEST_SKIP() << "a sanitizer, valgrind or Wine needs more address space";
  }
  TempDir dir;
  const long start = least_address_space_to_start(dir);
  ASSERT_GT(start, 0);
  constexpr long kArgumentSize = 100 * kKiB;
  constexpr long kArguments = 12;
  std::vector<std::string> arguments = {"--version"};
  arguments.insert(arguments.end(), kArguments,
                   std::string(kArgumentSize, 'x'));
  RunOptions tight;
  tight.address_space_limit = start + kArguments * kArgumentSize + 256 * kKiB;
  const RunResult failed = run_app(dir.path(), arguments, tight);
  EXPECT_EQ(255, failed.exit_status) << "limit " << tight.address_space_limit;
  EXPECT_EQ("\n  Error: out of memory.\n", failed.console);
  EXPECT_EQ("VAVUveve: Cannot allocate memory\n", failed.errors);

  RunOptions roomy;
  roomy.address_space_limit = tight.address_space_limit + 16 * kMiB;
  const RunResult shown = run_app(dir.path(), arguments, roomy);
  EXPECT_EQ(0, shown.exit_status);
  EXPECT_EQ(0u, shown.console.find("VAVUveve " VAVUVEVE_VERSION "\n"))
      << shown.console;
}

}  // namespace
}  // namespace e2e
