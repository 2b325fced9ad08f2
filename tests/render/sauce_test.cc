// The SAUCE record: the bytes the ans form writes, field by field, and the
// record found at the end of a text, with its title.
#include "render/sauce.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using render::find_sauce;
using render::FoundSauce;
using render::sauce_record;
using render::SauceFields;
using render::SauceRecord;

// Takes the `width` bytes at `offset` as they stand, padding spaces and zero bytes included, so a
// test compares a whole field and not just its text. The two together must stay within the
// record's 128 bytes, since nothing here checks them.
std::string field(const SauceRecord& record, std::size_t offset,
                  std::size_t width) {
  return std::string(record.begin() + static_cast<std::ptrdiff_t>(offset),
                     record.begin() + static_cast<std::ptrdiff_t>(offset) +
                         static_cast<std::ptrdiff_t>(width));
}

// Builds the value from the field's last byte down to its first, because the record stores numbers
// least significant byte first: the bytes 04 03 02 01 at offset 90 give 0x01020304. A width above
// 4 would push the high bytes out of the result.
std::uint32_t number(const SauceRecord& record, std::size_t offset,
                     std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = width; i > 0; --i) {
    value = value << 8 | record[offset + i - 1];
  }
  return value;
}

// The fields lie end to end, so each offset is the previous one plus its width: 7 + 35 = 42, 42 +
// 20 = 62, 62 + 20 = 82, and so on to 106 + 22 = 128, the record's size. A field that changes its
// width moves all that follow it.
TEST(SauceRecord, HoldsEachFieldAtItsOffset) {
  const SauceRecord record =
      sauce_record({"System statistics", "20261222", 0x01020304u, 19});
  EXPECT_EQ("SAUCE", field(record, 0, 5));
  EXPECT_EQ("00", field(record, 5, 2));
  EXPECT_EQ("System statistics" + std::string(18, ' '), field(record, 7, 35));
  EXPECT_EQ(std::string(20, ' '), field(record, 42, 20));  // author
  EXPECT_EQ(std::string(20, ' '), field(record, 62, 20));  // group
  EXPECT_EQ("20261222", field(record, 82, 8));
  EXPECT_EQ(0x01020304u, number(record, 90, 4));  // file size
  EXPECT_EQ(0x04, record[90]);                    // least significant first
  EXPECT_EQ(1u, number(record, 94, 1));           // data type: character
  EXPECT_EQ(1u, number(record, 95, 1));           // file type: ANSI
  EXPECT_EQ(80u, number(record, 96, 2));          // width
  EXPECT_EQ(19u, number(record, 98, 2));          // lines
  EXPECT_EQ(0u, number(record, 100, 2));
  EXPECT_EQ(0u, number(record, 102, 2));
  EXPECT_EQ(0u, number(record, 104, 1));  // comment lines
  EXPECT_EQ(0u, number(record, 105, 1));  // flags: blink is blink
  // The font name is filled up with zero bytes, 7 + 15 = 22, while the text fields above are
  // filled with spaces.
  EXPECT_EQ(std::string("IBM VGA") + std::string(15, '\0'),
            field(record, 106, 22));
  EXPECT_EQ(128u, record.size());
}

// The limit of 35 counts CP437 bytes, not the bytes of the UTF-8 title. In the last case 34
// letters and a u umlaut fill the field, though the umlaut takes two bytes in UTF-8, and the
// exclamation mark falls off.
TEST(SauceRecord, TitleIsCp437CutTo35Bytes) {
  struct Case {
    std::string title;
    std::string field;
  };
  const Case cases[] = {
      {"", std::string(35, ' ')},
      {std::string(40, 'x'), std::string(35, 'x')},
      // CP437's own characters, one byte each: u umlaut, the bar, a block.
      {"M\u00FChle \u2261 \u2588", "M\x81hle \xF0 \xDB" + std::string(26, ' ')},
      // What CP437 lacks is '?', and so is a byte that is no UTF-8; control
      // characters are left out.
      {"\u20AC \xFF a\x1b\tb", "? ? ab" + std::string(29, ' ')},
      {std::string(34, 'x') + "\u00FC!", std::string(34, 'x') + "\x81"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(c.field, field(sauce_record({c.title, "20261222", 0, 0}), 7, 35));
  }
}

TEST(SauceRecord, DateIsCutOrPaddedTo8Bytes) {
  EXPECT_EQ("        ", field(sauce_record({"", "", 0, 0}), 82, 8));
  EXPECT_EQ("2026    ", field(sauce_record({"", "2026", 0, 0}), 82, 8));
  EXPECT_EQ("20261222", field(sauce_record({"", "2026122299", 0, 0}), 82, 8));
}

// Cutting off the high bits would give believable but wrong numbers: 1 << 33 would become 0, and
// 70000 would become 4464. The largest value a field can hold stands for everything beyond it.
TEST(SauceRecord, NumbersTooLargeForTheirFieldsSaturate) {
  const SauceRecord record = sauce_record({"", "", 1ull << 33, 70000});
  EXPECT_EQ(0xFFFFFFFFu, number(record, 90, 4));
  EXPECT_EQ(0xFFFFu, number(record, 98, 2));
  EXPECT_EQ(1u, number(record, 94, 1));  // the next field is untouched
}

// The record as the end of a file. Built from the range and not from a C string, so the zero bytes
// inside it are kept.
std::string text_of(const SauceRecord& record) {
  return std::string(record.begin(), record.end());
}

// `start` is the place of the 0x1A byte, where the art ends. With comment lines that byte stands
// before their block and not right before the record, so it is still 3 after "art".
TEST(FindSauce, FindsTheRecordAndItsTitleAtTheEnd) {
  const std::string record =
      text_of(sauce_record({"Caf\u00E9 BBS", "20261222", 3, 1}));
  struct Case {
    const char* name;
    std::string text;
    std::size_t start;
  };
  std::string counted = record;
  // Offset 104 counts the comment lines. Two of them make a block of 5 + 2 * 64 = 133 bytes, the
  // size of `comments`.
  counted[104] = 2;
  const std::string comments = "COMNT" + std::string(128, 'c');
  const Case cases[] = {
      {"a record alone", "\x1A" + record, 0},
      {"after text", "art\x1A" + record, 3},
      {"with its comment lines", "art\x1A" + comments + counted, 3},
      {"counting comment lines it lacks", "art\x1A" + counted, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<FoundSauce> found = find_sauce(c.text);
    ASSERT_TRUE(found);
    EXPECT_EQ(c.start, found->start);
    EXPECT_EQ("Caf\u00E9 BBS", found->title);
  }
}

// A record counts when it is the very end of the text, has its name and version "00", and follows
// a 0x1A byte directly or across a proper comment block. Each case breaks one of these; the last
// two put 64 letters in between without a valid COMNT header.
TEST(FindSauce, FindsNoneWhereTheBytesAreNotOne) {
  const std::string record = text_of(sauce_record({"T", "20261222", 3, 1}));
  std::string version_01 = record;
  version_01[6] = '1';
  std::string counted = record;
  counted[104] = 1;
  const std::string wrong_comments = "COMNX" + std::string(64, 'c');
  const std::string cases[] = {
      "",
      record,
      "art" + record,
      "art\x1A" + record + "z",
      "art\x1A" + record.substr(1),
      "art\x1A" + version_01,
      "art\x1A" + wrong_comments + counted,
      "art\x1A" + std::string(64, 'c') + counted,
  };
  for (const std::string& text : cases) {
    // The texts hold control and zero bytes, so the trace shows their first 12 bytes escaped.
    SCOPED_TRACE(::testing::PrintToString(text.substr(0, 12)));
    EXPECT_FALSE(find_sauce(text));
  }
}

// Padding is taken off the end alone, be it spaces, zero bytes or both mixed; spaces in front and
// between words stay. Of an escape sequence the ESC byte goes and its printable rest, "[2J",
// remains.
TEST(FindSauce, TitleLosesItsPaddingAndControlBytes) {
  struct Case {
    std::string field;
    std::string title;
  };
  const Case cases[] = {
      {"Title   ", "Title"},
      {std::string("Title\0\0 \0", 9), "Title"},
      {"  Two  words  ", "  Two  words"},
      {"\xF0 Caf\x82 \xF0", "\u2261 Caf\u00E9 \u2261"},
      {"a\x1b[2Jb\x07", "a[2Jb"},
      {std::string(35, ' '), ""},
      {std::string(35, 'x'), std::string(35, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::string record = text_of(sauce_record({"", "20261222", 0, 0}));
    // Overwrites as many bytes as it puts in, so the record keeps its length and the rest of the
    // title field stays spaces.
    record.replace(7, c.field.size(), c.field);
    const std::optional<FoundSauce> found = find_sauce("\x1A" + record);
    ASSERT_TRUE(found);
    EXPECT_EQ(c.title, found->title);
  }
}

}  // namespace
