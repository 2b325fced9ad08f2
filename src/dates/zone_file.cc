#include "dates/zone_file.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

namespace dates {
namespace {

// The header: "TZif", the version (0 for version 1, else '2', '3' or '4'),
// 15 bytes unused, then six 4-byte big-endian counts.
constexpr std::size_t kHeaderSize = 44;
constexpr std::size_t kVersionOffset = 4;
constexpr std::size_t kCountsOffset = 20;
constexpr std::size_t kCountCount = 6;
// A local-time type: utoff (4, signed), isdst (1), desigidx (1).
constexpr std::size_t kTypeSize = 6;
constexpr std::size_t kTypeDstOffset = 4;
constexpr std::size_t kTypeNameOffset = 5;
// Version 1's block writes instants in 4 bytes, later blocks in 8.
constexpr std::size_t kVersion1TimeSize = 4;
constexpr std::size_t kVersion2TimeSize = 8;
// A leap-second record: an instant and a 4-byte correction.
constexpr std::size_t kLeapCorrectionSize = 4;
// Local-time type indices are one byte.
constexpr std::uint32_t kMostTypes = 256;

constexpr std::int64_t kFirstDay = days_from_civil(kFirstRuleYear, 1, 1);
constexpr std::int64_t kLastDay = days_from_civil(kLastRuleYear + 1, 1, 1) - 1;
constexpr std::int64_t kFirstInstant = kFirstDay * kSecondsPerDay;
// The footer's changes are listed as transitions up to here (2101-01-01),
// beyond every date a two-digit year names.
constexpr std::int64_t kTableEndDay = days_from_civil(2101, 1, 1);
constexpr std::int64_t kLastInstant = (kLastDay + 1) * kSecondsPerDay - 1;

// The index of transitions (ZoneRules::first_after_) covers the instants
// from 1900 (or the first transition) to the table's end in stretches of
// 2^21 seconds (some 24 days), shorter than any zone's time between two
// changes but for a few: a step or two from the stretch's first.
constexpr std::int64_t kIndexFirstInstant =
    days_from_civil(1900, 1, 1) * kSecondsPerDay;
constexpr std::int64_t kIndexEnd = kTableEndDay * kSecondsPerDay;
constexpr int kIndexShift = 21;

// Built with VAVUVEVE_PLAIN_ZONE_INDEX, each offset is a binary search of
// the transitions (see ZoneRules::first_after_).
constexpr bool kUseIndex = !VAVUVEVE_PLAIN_ZONE_INDEX;

std::uint32_t load_u32be(const unsigned char* p) {
  // Widen first: a byte >= 0x80 shifted left by 24 as int overflows.
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 |
         std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]};
}

std::uint64_t load_u64be(const unsigned char* p) {
  return std::uint64_t{load_u32be(p)} << 32 | load_u32be(p + 4);
}

// A signed instant of 4 or 8 bytes.
std::int64_t load_instant(const unsigned char* p, std::size_t size) {
  if (size == kVersion1TimeSize) {
    return static_cast<std::int32_t>(load_u32be(p));
  }
  return static_cast<std::int64_t>(load_u64be(p));
}

// Hands out the file's bytes front to back.
class ByteReader {
 public:
  ByteReader(const unsigned char* bytes, std::size_t size)
      : bytes_(bytes), size_(size) {}
  // The next `n` bytes, or nullptr when fewer are left.
  const unsigned char* take(std::uint64_t n) {
    if (n > size_ - at_) {
      return nullptr;
    }
    const unsigned char* start = bytes_ + at_;
    at_ += static_cast<std::size_t>(n);
    return start;
  }
  // What is left, as text.
  std::string rest() const { return std::string(bytes_ + at_, bytes_ + size_); }

 private:
  const unsigned char* bytes_;
  std::size_t size_;
  std::size_t at_ = 0;
};

struct Header {
  unsigned char version;
  std::uint32_t is_ut_count;
  std::uint32_t is_std_count;
  std::uint32_t leap_count;
  std::uint32_t time_count;
  std::uint32_t type_count;
  std::uint32_t char_count;
};

bool counts_are_sound(const Header& header) {
  return header.type_count >= 1 && header.type_count <= kMostTypes &&
         header.char_count >= 1 &&
         (header.is_ut_count == 0 || header.is_ut_count == header.type_count) &&
         (header.is_std_count == 0 || header.is_std_count == header.type_count);
}

std::optional<Header> read_header(ByteReader& reader) {
  const unsigned char* p = reader.take(kHeaderSize);
  if (p == nullptr || p[0] != 'T' || p[1] != 'Z' || p[2] != 'i' ||
      p[3] != 'f') {
    return std::nullopt;
  }
  const unsigned char version = p[kVersionOffset];
  if (version != 0 && (version < '2' || version > '4')) {
    return std::nullopt;
  }
  std::array<std::uint32_t, kCountCount> counts{};
  for (std::size_t i = 0; i < kCountCount; ++i) {
    counts[i] = load_u32be(p + kCountsOffset + 4 * i);
  }
  const Header header{version,   counts[0], counts[1], counts[2],
                      counts[3], counts[4], counts[5]};
  if (!counts_are_sound(header)) {
    return std::nullopt;
  }
  return header;
}

std::uint64_t block_size(const Header& header, std::size_t time_size) {
  return std::uint64_t{header.time_count} * (time_size + 1) +
         std::uint64_t{header.type_count} * kTypeSize + header.char_count +
         std::uint64_t{header.leap_count} * (time_size + kLeapCorrectionSize) +
         header.is_std_count + header.is_ut_count;
}

// A type's offset, when it is one the reader takes.
std::optional<std::int64_t> type_offset(const unsigned char* type,
                                        const Header& header) {
  const std::int64_t offset = static_cast<std::int32_t>(load_u32be(type));
  if (offset <= -kOffsetBound || offset >= kOffsetBound ||
      type[kTypeDstOffset] > 1 || type[kTypeNameOffset] >= header.char_count) {
    return std::nullopt;
  }
  return offset;
}

// What a data block gives: each transition and the offset from it on, and
// the offset before the first.
struct Block {
  std::vector<std::int64_t> transitions;
  std::vector<std::int64_t> offsets;
  std::int64_t initial_offset = 0;
};

// The types' offsets, and the offset before the first transition: the first
// type's that is not daylight saving (the first type's when all are), as
// the GNU C library takes it.
std::optional<Block> read_types(const unsigned char* types,
                                const Header& header) {
  Block block;
  std::optional<std::int64_t> initial;
  for (std::size_t i = 0; i < header.type_count; ++i) {
    const unsigned char* type = types + i * kTypeSize;
    const std::optional<std::int64_t> offset = type_offset(type, header);
    if (!offset) {
      return std::nullopt;
    }
    block.offsets.push_back(*offset);
    if (!initial && type[kTypeDstOffset] == 0) {
      initial = *offset;
    }
  }
  block.initial_offset = initial ? *initial : block.offsets.front();
  return block;
}

std::optional<Block> read_block(ByteReader& reader, const Header& header,
                                std::size_t time_size) {
  const unsigned char* p = reader.take(block_size(header, time_size));
  if (p == nullptr) {
    return std::nullopt;
  }
  const std::size_t times = header.time_count;
  const unsigned char* indices = p + times * time_size;
  std::optional<Block> block = read_types(indices + times, header);
  if (!block) {
    return std::nullopt;
  }
  const std::vector<std::int64_t> type_offsets = std::move(block->offsets);
  block->offsets.clear();
  block->transitions.reserve(times);
  block->offsets.reserve(times);
  for (std::size_t i = 0; i < times; ++i) {
    const std::int64_t instant = load_instant(p + i * time_size, time_size);
    if ((!block->transitions.empty() && instant <= block->transitions.back()) ||
        indices[i] >= header.type_count) {
      return std::nullopt;
    }
    block->transitions.push_back(instant);
    block->offsets.push_back(type_offsets[indices[i]]);
  }
  return block;
}

// The footer of version 2 on: a newline, the rule for instants after the
// last transition (none when empty), a newline, and the end of the file.
std::optional<std::optional<TzRule>> read_footer(std::string_view rest) {
  if (rest.size() < 2 || rest.front() != '\n' || rest.back() != '\n') {
    return std::nullopt;
  }
  const std::string_view text = rest.substr(1, rest.size() - 2);
  if (text.find('\n') != std::string_view::npos) {
    return std::nullopt;
  }
  if (text.empty()) {
    return std::optional<TzRule>();
  }
  std::optional<TzRule> rule = parse_tz_rule(text);
  if (!rule) {
    return std::nullopt;
  }
  return rule;
}

}  // namespace

std::optional<ZoneRules> read_zone_file(const unsigned char* bytes,
                                        std::size_t size) {
  ByteReader reader(bytes, size);
  std::optional<Header> header = read_header(reader);
  if (!header || header->leap_count != 0) {
    return std::nullopt;
  }
  std::size_t time_size = kVersion1TimeSize;
  if (header->version != 0) {
    // The version 1 block is there for old readers; the 64-bit one follows.
    const unsigned char version = header->version;
    if (reader.take(block_size(*header, kVersion1TimeSize)) == nullptr) {
      return std::nullopt;
    }
    header = read_header(reader);
    if (!header || header->version != version || header->leap_count != 0) {
      return std::nullopt;
    }
    time_size = kVersion2TimeSize;
  }
  std::optional<Block> block = read_block(reader, *header, time_size);
  if (!block) {
    return std::nullopt;
  }
  ZoneRules rules;
  if (header->version != 0) {
    std::optional<std::optional<TzRule>> footer = read_footer(reader.rest());
    if (!footer) {
      return std::nullopt;
    }
    rules.footer_ = *footer;
  }
  rules.transitions_ = std::move(block->transitions);
  rules.offsets_ = std::move(block->offsets);
  rules.initial_offset_ = block->initial_offset;
  if (rules.transitions_.empty()) {
    // Without a transition the C library keeps to the first type whatever
    // the footer says.
    rules.footer_.reset();
  } else if (rules.footer_ && (rules.transitions_.back() < kFirstInstant ||
                               rules.transitions_.back() > kLastInstant)) {
    return std::nullopt;  // a rule from a time the reader does not reckon
  }
  rules.table_footer();
  rules.index_transitions();
  return rules;
}

void ZoneRules::table_footer() {
  if (!footer_) {
    return;
  }
  const std::int64_t last = transitions_.back();
  // From its last transition on the C library takes the footer's offset,
  // even where the transition's own type says otherwise.
  offsets_.back() = footer_->utc_offset_at(last);
  footer_from_ = last;
  // Changes in (from, to], a year at a time at most, so that they fit.
  const std::int64_t table_end = kTableEndDay * kSecondsPerDay;
  for (std::int64_t from = last; from < table_end - 1;) {
    const std::int64_t to =
        std::min(from + 366 * kSecondsPerDay, table_end - 1);
    ChangeInstants changes;
    footer_->add_changes(from, to, changes);
    std::sort(changes.at.begin(),
              changes.at.begin() + static_cast<std::ptrdiff_t>(changes.count));
    for (std::size_t i = 0; i < changes.count; ++i) {
      const std::int64_t offset = footer_->utc_offset_at(changes.at[i]);
      if (offset != offsets_.back()) {
        transitions_.push_back(changes.at[i]);
        offsets_.push_back(offset);
      }
    }
    from = to;
    footer_from_ = table_end;
  }
}

void ZoneRules::index_transitions() {
  if (!kUseIndex || transitions_.empty()) {
    return;
  }
  index_from_ = std::max(transitions_.front(), kIndexFirstInstant);
  if (index_from_ >= kIndexEnd) {
    return;
  }
  const std::int64_t stretches = ((kIndexEnd - index_from_) >> kIndexShift) + 1;
  first_after_.reserve(static_cast<std::size_t>(stretches));
  auto after = transitions_.begin();
  for (std::int64_t k = 0; k < stretches; ++k) {
    const std::int64_t start = index_from_ + (k << kIndexShift);
    after = std::upper_bound(after, transitions_.end(), start);
    first_after_.push_back(
        static_cast<std::uint32_t>(after - transitions_.begin()));
  }
}

std::int64_t ZoneRules::indexed_offset_at(std::int64_t instant) const {
  std::size_t after = first_after_[static_cast<std::size_t>(
      (instant - index_from_) >> kIndexShift)];
  while (after < transitions_.size() && transitions_[after] <= instant) {
    ++after;
  }
  // After the first transition: at least one lies at or before `instant`.
  return offsets_[after - 1];
}

std::int64_t ZoneRules::offset_at(std::int64_t instant) const {
  if (transitions_.empty() || instant < transitions_.front()) {
    return initial_offset_;
  }
  if (footer_ && instant >= footer_from_) {
    return footer_->utc_offset_at(instant);
  }
  // The index is empty when built plain (benchmark case zone_index).
  if (!first_after_.empty() && instant >= index_from_ && instant < kIndexEnd) {
    return indexed_offset_at(instant);
  }
  const auto after =
      std::upper_bound(transitions_.begin(), transitions_.end(), instant);
  return offsets_[static_cast<std::size_t>(after - transitions_.begin()) - 1];
}

std::optional<std::int64_t> ZoneRules::utc_offset_at(
    std::int64_t instant) const {
  if (instant < kFirstInstant || instant > kLastInstant) {
    return std::nullopt;
  }
  return offset_at(instant);
}

void ZoneRules::Midnights::stretch(std::int64_t start, std::int64_t end,
                                   std::int64_t offset) {
  const std::int64_t instant = local - offset;
  if (instant >= start && instant < end) {
    found = instant;
    ++count;
  }
}

// Within the table, its own transitions from a single search.
void ZoneRules::table_midnights(std::int64_t from, std::int64_t to,
                                Midnights& midnights) const {
  auto next = std::upper_bound(transitions_.begin(), transitions_.end(), from);
  std::int64_t offset =
      next == transitions_.begin()
          ? initial_offset_
          : *std::prev(offsets_.begin() + (next - transitions_.begin()));
  std::int64_t start = from;
  for (; next != transitions_.end() && *next <= to; ++next) {
    midnights.stretch(start, *next, offset);
    start = *next;
    offset = offsets_[static_cast<std::size_t>(next - transitions_.begin())];
  }
  midnights.stretch(start, to, offset);
}

// Beyond the table, the footer's changes in the window, each stretch's
// offset asked anew.
void ZoneRules::rule_midnights(std::int64_t from, std::int64_t to,
                               Midnights& midnights) const {
  ChangeInstants changes;
  for (auto it =
           std::upper_bound(transitions_.begin(), transitions_.end(), from);
       it != transitions_.end() && *it <= to; ++it) {
    changes.add(*it);
  }
  if (from < footer_from_) {
    changes.add(footer_from_);
  }
  footer_->add_changes(std::max(from, footer_from_), to, changes);
  if (changes.overflowed) {
    midnights.count = 2;  // too many to tell: the C library's
    return;
  }
  std::sort(changes.at.begin(),
            changes.at.begin() + static_cast<std::ptrdiff_t>(changes.count));
  std::int64_t start = from;
  for (std::size_t i = 0; i < changes.count; ++i) {
    midnights.stretch(start, changes.at[i], offset_at(start));
    start = changes.at[i];
  }
  midnights.stretch(start, to, offset_at(start));
}

// The instants t with t + offset(t) equal to the date's midnight read as
// UTC all lie within kOffsetBound of it. Between two changes the offset is
// constant, so each stretch holds at most one: the midnight minus the
// stretch's offset, if it falls inside the stretch.
std::optional<std::int64_t> ZoneRules::midnight(
    const CalendarDate& date) const {
  const std::int64_t days = days_from_fields(date.year, date.month, date.day);
  if (days <= kFirstDay || days >= kLastDay) {
    return std::nullopt;
  }
  Midnights midnights;
  midnights.local = days * kSecondsPerDay;
  const std::int64_t from = midnights.local - kOffsetBound;
  const std::int64_t to = midnights.local + kOffsetBound;
  if (footer_ && to >= footer_from_) {
    rule_midnights(from, to, midnights);
  } else {
    table_midnights(from, to, midnights);
  }
  if (midnights.count != 1) {
    return std::nullopt;
  }
  return midnights.found;
}

}  // namespace dates
