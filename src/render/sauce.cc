#include "render/sauce.h"

#include <algorithm>
#include <limits>

#include "bbsfiles/byte_order.h"
#include "charset/cp437.h"
#include "charset/utf8.h"

namespace render {
namespace {

constexpr unsigned char kCharacterData = 1;  // data type: text
constexpr unsigned char kAnsiFile = 1;       // file type of character data
constexpr std::uint16_t kWidthColumns = 80;
constexpr std::string_view kVgaFont = "IBM VGA";

// `utf8` in CP437: '?' for a character it lacks and for a byte that starts
// no valid UTF-8; control characters left out.
std::string cp437_of_utf8(std::string_view utf8) {
  std::string cp437;
  while (!utf8.empty()) {
    const charset::Utf8Sequence sequence = charset::utf8_sequence_at(utf8);
    if (sequence.length == 0) {
      cp437 += '?';
      utf8.remove_prefix(1);
      continue;
    }
    utf8.remove_prefix(sequence.length);
    if (!charset::is_control(sequence.code_point)) {
      cp437 += static_cast<char>(
          charset::cp437_byte(sequence.code_point).value_or('?'));
    }
  }
  return cp437;
}

// Puts `text` in the field at `offset`, cut to `width` and padded with
// `pad`.
void store_padded(SauceRecord& record, std::size_t offset, std::size_t width,
                  std::string_view text, unsigned char pad) {
  const std::size_t length = std::min(text.size(), width);
  std::copy_n(text.begin(), length, record.begin() + offset);
  std::fill_n(record.begin() + offset + length, width - length, pad);
}

template <typename T>
T saturated(std::uint64_t value) {
  return static_cast<T>(
      std::min<std::uint64_t>(value, std::numeric_limits<T>::max()));
}

// The title field without the spaces and NULs that pad it, in UTF-8.
std::string title_of(std::string_view record) {
  std::string_view title = record.substr(kSauceTitleOffset, kSauceTitleWidth);
  while (!title.empty() && (title.back() == ' ' || title.back() == '\0')) {
    title.remove_suffix(1);
  }
  return charset::safe_utf8(charset::cp437_to_utf8(title));
}

// Where the 0x1A before the record stands, with `comment_lines` lines
// between them, if the bytes there are those.
std::optional<std::size_t> mark_before(std::string_view end,
                                       std::size_t comment_lines) {
  const std::size_t record_start = end.size() - kSauceRecordSize;
  const std::size_t comments =
      comment_lines == 0
          ? 0
          : kSauceCommentId.size() + comment_lines * kSauceCommentLineSize;
  if (record_start < comments + 1) {
    return std::nullopt;
  }
  const std::size_t mark = record_start - comments - 1;
  if (end[mark] != kEndOfText ||
      (comments > 0 &&
       end.substr(mark + 1, kSauceCommentId.size()) != kSauceCommentId)) {
    return std::nullopt;
  }
  return mark;
}

}  // namespace

SauceRecord sauce_record(const SauceFields& fields) {
  SauceRecord record{};
  store_padded(record, kSauceIdOffset, kSauceId.size(), kSauceId, ' ');
  store_padded(record, kSauceTitleOffset, kSauceTitleWidth,
               cp437_of_utf8(fields.title), ' ');
  store_padded(record, kSauceAuthorOffset, kSauceAuthorWidth, {}, ' ');
  store_padded(record, kSauceGroupOffset, kSauceGroupWidth, {}, ' ');
  store_padded(record, kSauceDateOffset, kSauceDateWidth, fields.date, ' ');
  bbsfiles::store_u32le(record.data() + kSauceFileSizeOffset,
                        saturated<std::uint32_t>(fields.file_size));
  record[kSauceDataTypeOffset] = kCharacterData;
  record[kSauceFileTypeOffset] = kAnsiFile;
  bbsfiles::store_u16le(record.data() + kSauceTInfo1Offset, kWidthColumns);
  bbsfiles::store_u16le(record.data() + kSauceTInfo2Offset,
                        saturated<std::uint16_t>(fields.lines));
  // TInfo3 and 4, the comment count and the flags stay 0.
  store_padded(record, kSauceTInfoSOffset, kSauceTInfoSWidth, kVgaFont, 0);
  return record;
}

std::optional<FoundSauce> find_sauce(std::string_view end) {
  if (end.size() < kSauceRecordSize) {
    return std::nullopt;
  }
  const std::string_view record = end.substr(end.size() - kSauceRecordSize);
  if (record.substr(kSauceIdOffset, kSauceId.size()) != kSauceId) {
    return std::nullopt;
  }
  const auto comment_lines =
      static_cast<unsigned char>(record[kSauceCommentsOffset]);
  // A record that counts comment lines it lacks is taken as it stands.
  std::optional<std::size_t> mark = mark_before(end, comment_lines);
  if (!mark && comment_lines > 0) {
    mark = mark_before(end, 0);
  }
  if (!mark) {
    return std::nullopt;
  }
  return FoundSauce{*mark, title_of(record)};
}

}  // namespace render
