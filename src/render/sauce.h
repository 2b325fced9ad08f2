// The SAUCE record that ANSI art ends with: DOS's end-of-text byte 0x1A, an
// optional block of comment lines, and a record of 128 bytes that gives the
// art's title, author, date, size and how it is meant to be shown. Made for
// the ans form, and found at the end of a board file so that it is not shown.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace render {

inline constexpr char kEndOfText = '\x1A';
inline constexpr std::size_t kSauceRecordSize = 128;

// The record's fields. Texts are CP437, padded with spaces; numbers are
// little-endian.
// "SAUCE" and the version "00": kSauceId.
inline constexpr std::size_t kSauceIdOffset = 0;
inline constexpr std::size_t kSauceTitleOffset = 7;
inline constexpr std::size_t kSauceTitleWidth = 35;
inline constexpr std::size_t kSauceAuthorOffset = 42;
inline constexpr std::size_t kSauceAuthorWidth = 20;
inline constexpr std::size_t kSauceGroupOffset = 62;
inline constexpr std::size_t kSauceGroupWidth = 20;
// CCYYMMDD.
inline constexpr std::size_t kSauceDateOffset = 82;
inline constexpr std::size_t kSauceDateWidth = 8;
// u32: the size of what comes before the 0x1A, in bytes.
inline constexpr std::size_t kSauceFileSizeOffset = 90;
// u8 each: the data type (1, character data) and its file type (1, ANSI).
inline constexpr std::size_t kSauceDataTypeOffset = 94;
inline constexpr std::size_t kSauceFileTypeOffset = 95;
// u16 each: for ANSI, TInfo1 the width in columns, TInfo2 the rows; TInfo3
// and TInfo4 unused.
inline constexpr std::size_t kSauceTInfo1Offset = 96;
inline constexpr std::size_t kSauceTInfo2Offset = 98;
inline constexpr std::size_t kSauceTInfo3Offset = 100;
inline constexpr std::size_t kSauceTInfo4Offset = 102;
// u8: the comment lines before the record.
inline constexpr std::size_t kSauceCommentsOffset = 104;
// u8: for ANSI, bit 0 set for iCE colours (bright backgrounds, no blink).
inline constexpr std::size_t kSauceFlagsOffset = 105;
// The font's name, padded with NULs.
inline constexpr std::size_t kSauceTInfoSOffset = 106;
inline constexpr std::size_t kSauceTInfoSWidth = 22;
static_assert(kSauceTInfoSOffset + kSauceTInfoSWidth == kSauceRecordSize);

inline constexpr std::string_view kSauceId = "SAUCE00";  // with the version
// The block of comment lines before the record, when the record counts any.
inline constexpr std::string_view kSauceCommentId = "COMNT";
inline constexpr std::size_t kSauceCommentLineSize = 64;
inline constexpr std::size_t kSauceMostCommentLines = 255;

// The most bytes from the 0x1A to the end of a file with a SAUCE record.
inline constexpr std::size_t kSauceMostTailBytes =
    1 + kSauceCommentId.size() +
    kSauceMostCommentLines * kSauceCommentLineSize + kSauceRecordSize;

using SauceRecord = std::array<unsigned char, kSauceRecordSize>;

// What the ans form puts in its record.
struct SauceFields {
  std::string_view title;       // UTF-8: in CP437, cut to 35 bytes
  std::string_view date;        // CCYYMMDD: cut or space-padded to 8 bytes
  std::uint64_t file_size = 0;  // saturates at the field's largest value
  std::uint64_t lines = 0;      // likewise
};

// The record of an 80-column ANSI text in the PC's VGA font: author and group
// blank, no comment lines, blink as blink (iCE colours off) and the font's
// name "IBM VGA". Characters of the title that CP437 lacks become '?';
// control characters are left out.
SauceRecord sauce_record(const SauceFields& fields);

// A SAUCE record that a text ends with.
struct FoundSauce {
  std::size_t start = 0;  // where its 0x1A stands in the bytes looked at
  std::string title;      // UTF-8, without trailing spaces and NULs
};

// The SAUCE record that `end` ends with, if it does: the last 128 bytes start
// with "SAUCE00", and before them stands a 0x1A, or the record's comment
// lines ("COMNT" and 64 bytes a line) and a 0x1A before those. `end` is the
// whole text, or at least its last kSauceMostTailBytes bytes.
std::optional<FoundSauce> find_sauce(std::string_view end);

}  // namespace render
