// Decoding of the 1024-byte user record: every field at its own offset, in
// little-endian byte order, from bytes at any alignment.
#include "bbsfiles/user_record.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bbs_builder.h"

namespace {

using bbsfiles::UserRecord;

// The record's integer fields, with their offsets and widths written out here
// rather than taken from the decoder's constants.
struct IntegerField {
  const char* name;
  std::size_t offset;
  std::size_t width;
  // Widened to 64 bits, so that one table serves all the widths and a field read as signed shows:
  // 0x8000 would arrive as 0xFFFFFFFFFFFF8000.
  std::uint64_t (*value)(const UserRecord&);
};

// Each entry is both a field under test and, while another is tested, one that has to stay zero.
const IntegerField kIntegerFields[] = {
    {"age", 575, 1, [](const UserRecord& u) -> std::uint64_t { return u.age; }},
    {"status_flags", 576, 1,
     [](const UserRecord& u) -> std::uint64_t { return u.status_flags; }},
    {"msgs_posted", 694, 2,
     [](const UserRecord& u) -> std::uint64_t { return u.msgs_posted; }},
    {"email_sent", 696, 2,
     [](const UserRecord& u) -> std::uint64_t { return u.email_sent; }},
    {"feedback_sent", 698, 2,
     [](const UserRecord& u) -> std::uint64_t { return u.feedback_sent; }},
    {"uploads", 714, 2,
     [](const UserRecord& u) -> std::uint64_t { return u.uploads; }},
    {"downloads", 716, 2,
     [](const UserRecord& u) -> std::uint64_t { return u.downloads; }},
    {"modem_speed", 718, 2,
     [](const UserRecord& u) -> std::uint64_t { return u.modem_speed; }},
    {"logons", 720, 2,
     [](const UserRecord& u) -> std::uint64_t { return u.logons; }},
    {"chains_run", 728, 2,
     [](const UserRecord& u) -> std::uint64_t { return u.chains_run; }},
    {"gfiles_read", 730, 2,
     [](const UserRecord& u) -> std::uint64_t { return u.gfiles_read; }},
    {"msgs_read", 784, 4,
     [](const UserRecord& u) -> std::uint64_t { return u.msgs_read; }},
    {"upload_kb", 788, 4,
     [](const UserRecord& u) -> std::uint64_t { return u.upload_kb; }},
    {"download_kb", 792, 4,
     [](const UserRecord& u) -> std::uint64_t { return u.download_kb; }},
    {"last_logon_time", 796, 4,
     [](const UserRecord& u) -> std::uint64_t { return u.last_logon_time; }},
};

constexpr std::size_t kTimeOnlineOffset = 876;
constexpr std::size_t kFirstLogonDateOffset = 183;

// Decodes `record` from an odd address, so that no field is aligned.
UserRecord decode_unaligned(const bbsfiles::UserRecordBytes& record) {
  // One spare byte in front: the vector's storage is aligned, so the record starts at an odd
  // address.
  std::vector<unsigned char> buffer(record.size() + 1, 0);
  std::memcpy(buffer.data() + 1, record.data(), record.size());
  return bbsfiles::decode_user_record(buffer.data() + 1);
}

// The float's bits, for comparisons that floating-point equality blurs: -0.0 equals 0.0, but its
// bits are 0x80000000. memcpy() is a copy that the aliasing rules allow.
std::uint32_t float_bits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

TEST(DecodeUserRecord, ReadsEachIntegerFieldLittleEndianAtItsOffset) {
  // Byte patterns for a field of `width` bytes, lowest address first, and
  // the value they stand for.
  struct Pattern {
    const char* name;
    std::vector<unsigned char> bytes;
    std::uint64_t expected;
  };
  // Any width but 1 and 2 gets the four-byte patterns, so a field of another width needs its own
  // branch.
  const auto patterns_for = [](std::size_t width) {
    if (width == 1) {
      return std::vector<Pattern>{{"low bit", {0x01}, 0x01},
                                  {"high bit", {0x80}, 0x80},
                                  {"all ones", {0xFF}, 0xFF}};
    }
    if (width == 2) {
      // The mixed pattern tells the byte orders apart: 0x34, 0x12 read the other way round would
      // give 0x3412. The single-bit ones show a field read too narrow or one byte off.
      return std::vector<Pattern>{{"mixed", {0x34, 0x12}, 0x1234},
                                  {"first byte", {0x01, 0x00}, 0x0001},
                                  {"last byte", {0x00, 0x80}, 0x8000},
                                  {"all ones", {0xFF, 0xFF}, 0xFFFF}};
    }
    return std::vector<Pattern>{
        {"mixed", {0x78, 0x56, 0x34, 0x12}, 0x12345678},
        {"first byte", {0x01, 0x00, 0x00, 0x00}, 0x00000001},
        {"last byte", {0x00, 0x00, 0x00, 0x80}, 0x80000000},
        {"all ones", {0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFF}};
  };

  for (const IntegerField& field : kIntegerFields) {
    for (const Pattern& pattern : patterns_for(field.width)) {
      SCOPED_TRACE(std::string(field.name) + ", " + pattern.name);
      bbsfiles::UserRecordBytes record{};
      std::memcpy(record.data() + field.offset, pattern.bytes.data(),
                  pattern.bytes.size());
      const UserRecord user = decode_unaligned(record);
      EXPECT_EQ(pattern.expected, field.value(user));
      // The bytes belong to this field alone.
      for (const IntegerField& other : kIntegerFields) {
        if (&other != &field) {
          EXPECT_EQ(0u, other.value(user)) << other.name;
        }
      }
      EXPECT_EQ(0u, float_bits(user.time_online));
      EXPECT_EQ("", user.first_logon_date.view());
    }
  }
}

TEST(DecodeUserRecord, ReadsTimeOnlineAsLittleEndianIeeeSingle) {
  struct Case {
    std::array<unsigned char, 4> bytes;
    float expected;
  };
  // 1.5 is 0x3FC00000, stored lowest byte first as 00 00 C0 3F. The second case differs from 1.0
  // in the lowest bit alone, so a lost first byte would show.
  const Case cases[] = {
      {{0x00, 0x00, 0xC0, 0x3F}, 1.5f},
      {{0x01, 0x00, 0x80, 0x3F}, std::nextafter(1.0f, 2.0f)},  // first byte
      {{0x00, 0x00, 0x00, 0xC0}, -2.0f},                       // last byte
      {{0x00, 0x50, 0x43, 0x48}, 200000.0f},
      {{0x00, 0x00, 0x80, 0x7F}, INFINITY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    bbsfiles::UserRecordBytes record{};
    std::memcpy(record.data() + kTimeOnlineOffset, c.bytes.data(), 4);
    const UserRecord user = decode_unaligned(record);
    EXPECT_EQ(float_bits(c.expected), float_bits(user.time_online));
    // The four bytes at 876 to 879 lie beyond the last integer field, which ends at 799.
    for (const IntegerField& field : kIntegerFields) {
      EXPECT_EQ(0u, field.value(user)) << field.name;
    }
  }
}

TEST(DecodeUserRecord, RecordOfAllOnesGivesLargestValuesAndNaN) {
  bbsfiles::UserRecordBytes record;
  record.fill(0xFF);
  const UserRecord user = decode_unaligned(record);
  for (const IntegerField& field : kIntegerFields) {
    SCOPED_TRACE(field.name);
    // Widths of 1, 2 and 4 give 255, 65535 and 4294967295. The 1 is 64 bits wide because a shift
    // by 32 is undefined for a 32-bit int.
    EXPECT_EQ((std::uint64_t{1} << (8 * field.width)) - 1, field.value(user));
  }
  // All exponent bits are set and the fraction is not zero, which in an IEEE single is a NaN; an
  // infinity has a zero fraction.
  EXPECT_TRUE(std::isnan(user.time_online));
  // No NUL anywhere: the date text runs on past eight characters, so it is
  // no MM/DD/YY date.
  const std::string_view date = user.first_logon_date.view();
  EXPECT_GT(date.size(), 8u);
  EXPECT_EQ(std::string(date.size(), '\xFF'), date);
}

TEST(DecodeUserRecord, FirstLogonDateIsTheTextUpToItsNul) {
  // Blanks, missing digits, other separators and bytes above 0x7F have to come through unchanged;
  // the empty text has to give an empty view.
  const std::string cases[] = {"01/15/95", "",         " 1/05/95",
                               "1/5/95",   "12-31-99", "\xB0\xB1\xB2/99"};
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    bbsfiles::UserRecordBytes record{};
    record[kFirstLogonDateOffset - 1] = '9';  // not part of the text
    // The copy brings no NUL; the zeros already in the record end the text.
    std::memcpy(record.data() + kFirstLogonDateOffset, text.data(),
                text.size());
    EXPECT_EQ(text, decode_unaligned(record).first_logon_date.view());
  }
}

TEST(DecodeUserRecord, LongerDateTextIsNotTakenForEightCharacters) {
  // Cut to eight characters, these would pass for dates: "01/15/1995" would become "01/15/19",
  // which parse_date_text() reads as 2019.
  const std::string cases[] = {"01/15/1995", "01/15/95X", "01/15/95 "};
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    bbs_builder::User fields;
    fields.first_logon_date = text;
    const bbsfiles::UserRecordBytes record = bbs_builder::user_record(fields);
    // A string_view owns no characters, so the decoded record is kept in a local for as long as
    // `date` is read.
    const UserRecord user = decode_unaligned(record);
    const std::string_view date = user.first_logon_date.view();
    EXPECT_GT(date.size(), 8u);
    // How many characters beyond eight are kept is left open; those that are have to match the
    // start of the text.
    EXPECT_EQ(text.substr(0, date.size()), date);
  }
}

}  // namespace
