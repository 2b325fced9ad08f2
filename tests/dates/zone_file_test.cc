// The zone file's reader on small TZif files built here: the 64-bit block
// and version 1 alone, the footer's rule after the last transition, the
// offset before the first, midnights that fall twice or never, and damaged
// or shortened files, which are refused. The instants are worked out by hand
// from the calendar. Pure: built for every platform.
#include "dates/zone_file.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using dates::CalendarDate;
using dates::read_zone_file;
using dates::ZoneRules;
using Bytes = std::vector<unsigned char>;

struct LocalType {
  std::int32_t offset;
  bool daylight;
};

struct Transition {
  std::int64_t instant;
  unsigned char type;
};

// What a zone file says; zone_file() lays it out.
struct Sketch {
  unsigned char version = '2';  // 0: version 1 alone
  std::vector<LocalType> types;
  std::vector<Transition> transitions;
  std::string footer;  // without its newlines
  std::uint32_t leap_seconds = 0;
};

constexpr std::size_t kCountsOffset = 20;
constexpr std::size_t kTimeCountOffset = kCountsOffset + 12;
constexpr std::size_t kHeaderSize = 44;

void put_u32be(Bytes& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    bytes.push_back(static_cast<unsigned char>((value >> shift) & 0xFF));
  }
}

void put_instant(Bytes& bytes, std::int64_t instant, std::size_t size) {
  const auto value = static_cast<std::uint64_t>(instant);
  if (size == 8) {
    put_u32be(bytes, static_cast<std::uint32_t>(value >> 32));
  }
  put_u32be(bytes, static_cast<std::uint32_t>(value & 0xFFFFFFFF));
}

// A header and its data block, with 4- or 8-byte instants; each type
// named "ZZZ".
void put_block(Bytes& bytes, const Sketch& sketch,
               const std::vector<Transition>& transitions,
               std::size_t time_size) {
  for (const char c : {'T', 'Z', 'i', 'f'}) {
    bytes.push_back(static_cast<unsigned char>(c));
  }
  bytes.push_back(sketch.version);
  bytes.insert(bytes.end(), 15, 0);
  put_u32be(bytes, 0);  // isutcnt
  put_u32be(bytes, 0);  // isstdcnt
  put_u32be(bytes, sketch.leap_seconds);
  put_u32be(bytes, static_cast<std::uint32_t>(transitions.size()));
  put_u32be(bytes, static_cast<std::uint32_t>(sketch.types.size()));
  put_u32be(bytes, 4);  // charcnt
  for (const Transition& t : transitions) {
    put_instant(bytes, t.instant, time_size);
  }
  for (const Transition& t : transitions) {
    bytes.push_back(t.type);
  }
  for (const LocalType& type : sketch.types) {
    put_u32be(bytes, static_cast<std::uint32_t>(type.offset));
    bytes.push_back(type.daylight ? 1 : 0);
    bytes.push_back(0);
  }
  for (const char c : {'Z', 'Z', 'Z', '\0'}) {
    bytes.push_back(static_cast<unsigned char>(c));
  }
  bytes.insert(bytes.end(), sketch.leap_seconds * (time_size + 4), 0);
}

// Version 1 alone has the transitions in its block; later versions have a
// version 1 block without any (as `zic -b slim` writes it), so that a
// reader of that block would find none.
Bytes zone_file(const Sketch& sketch) {
  Bytes bytes;
  if (sketch.version == 0) {
    put_block(bytes, sketch, sketch.transitions, 4);
    return bytes;
  }
  put_block(bytes, sketch, {}, 4);
  put_block(bytes, sketch, sketch.transitions, 8);
  bytes.push_back('\n');
  bytes.insert(bytes.end(), sketch.footer.begin(), sketch.footer.end());
  bytes.push_back('\n');
  return bytes;
}

std::optional<ZoneRules> read(const Bytes& bytes) {
  return read_zone_file(bytes.data(), bytes.size());
}

// Central European time in 2000: summer time from 2000-03-26 01:00 UTC to
// 2000-10-29 01:00 UTC, and again from 2040-03-25 01:00 UTC, past what
// 32 bits hold.
constexpr std::int64_t kSummer2000 = 954032400;
constexpr std::int64_t kWinter2000 = 972781200;
constexpr std::int64_t kSummer2040 = 2216250000;
Sketch central_european() {
  Sketch sketch;
  sketch.types = {{3600, false}, {7200, true}};
  sketch.transitions = {{kSummer2000, 1}, {kWinter2000, 0}, {kSummer2040, 1}};
  return sketch;
}

struct OffsetCase {
  std::int64_t instant;
  std::int64_t offset;
};

void expect_offsets(const ZoneRules& rules,
                    const std::vector<OffsetCase>& cases) {
  for (const OffsetCase& c : cases) {
    SCOPED_TRACE(c.instant);
    EXPECT_EQ(c.offset, rules.utc_offset_at(c.instant));
  }
}

struct MidnightCase {
  CalendarDate date;
  std::optional<std::int64_t> instant;
};

void expect_midnights(const ZoneRules& rules,
                      const std::vector<MidnightCase>& cases) {
  for (const MidnightCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.date.year) + "-" +
                 std::to_string(c.date.month) + "-" +
                 std::to_string(c.date.day));
    EXPECT_EQ(c.instant, rules.midnight(c.date));
  }
}

TEST(ReadZoneFile, TakesTheTransitionsOfTheSixtyFourBitBlock) {
  const std::optional<ZoneRules> rules = read(zone_file(central_european()));
  ASSERT_TRUE(rules.has_value());
  expect_offsets(*rules, {{0, 3600},
                          {kSummer2000 - 1, 3600},
                          {kSummer2000, 7200},
                          {kWinter2000 - 1, 7200},
                          {kWinter2000, 3600},
                          {kSummer2040 - 1, 3600},
                          {kSummer2040, 7200},
                          // An empty footer: the last type from then on.
                          {kSummer2040 + 400 * 86400, 7200}});
  expect_midnights(*rules, {{{2000, 1, 1}, 946684800 - 3600},
                            {{2000, 6, 1}, 959817600 - 7200},
                            {{2000, 5, 32}, 959817600 - 7200},
                            {{2040, 7, 1}, 2224713600 - 7200},
                            {{10000, 1, 1}, std::nullopt}});  // beyond 9999
}

TEST(ReadZoneFile, TakesVersionOneAlone) {
  Sketch sketch = central_european();
  sketch.version = 0;
  sketch.transitions.pop_back();  // 2040 is beyond 32 bits
  const std::optional<ZoneRules> rules = read(zone_file(sketch));
  ASSERT_TRUE(rules.has_value());
  expect_offsets(*rules, {{kSummer2000 - 1, 3600},
                          {kSummer2000, 7200},
                          {kWinter2000, 3600},
                          {kSummer2040, 3600}});
  expect_midnights(*rules, {{{2000, 6, 1}, 959817600 - 7200},
                            {{2040, 7, 1}, 2224713600 - 3600}});
}

TEST(ReadZoneFile, FollowsTheFootersRuleAfterTheLastTransition) {
  Sketch sketch;
  sketch.types = {{3600, false}, {7200, true}};
  sketch.transitions = {{kSummer2000, 1}, {kWinter2000, 0}};
  sketch.footer = "CET-1CEST,M3.5.0,M10.5.0/3";
  const std::optional<ZoneRules> rules = read(zone_file(sketch));
  ASSERT_TRUE(rules.has_value());
  expect_offsets(*rules, {{kSummer2000, 7200},
                          {kSummer2040 - 1, 3600},
                          {kSummer2040, 7200},
                          {2234998800 - 1, 7200},  // 2040-10-28 01:00 UTC
                          {2234998800, 3600}});
  expect_midnights(*rules, {{{2040, 1, 1}, 2208988800 - 3600},
                            {{2040, 7, 1}, 2224713600 - 7200}});
}

TEST(ReadZoneFile, TakesTheFirstStandardTypeBeforeTheFirstTransition) {
  Sketch sketch;
  sketch.types = {{7200, true}, {3600, false}, {10800, false}};
  sketch.transitions = {{kSummer2000, 0}};
  const std::optional<ZoneRules> rules = read(zone_file(sketch));
  ASSERT_TRUE(rules.has_value());
  expect_offsets(*rules, {{kSummer2000 - 1, 3600}, {kSummer2000, 7200}});

  sketch.types = {{7200, true}, {10800, true}};  // all daylight saving
  const std::optional<ZoneRules> all_daylight = read(zone_file(sketch));
  ASSERT_TRUE(all_daylight.has_value());
  expect_offsets(*all_daylight, {{kSummer2000 - 1, 7200}});
}

// The offset at `instant` by a walk through the sketch's transitions (in
// rising order): the type of the last at or before it, or the first type
// before them all (standard time in the sketch below).
std::int64_t walked_offset(const Sketch& sketch, std::int64_t instant) {
  std::int64_t offset = sketch.types[0].offset;
  for (const Transition& t : sketch.transitions) {
    if (t.instant > instant) {
      break;
    }
    offset = sketch.types[t.type].offset;
  }
  return offset;
}

// Transitions from before 1900 to after 2101, some days apart and some
// years, one on the first second of 1900 plus five stretches of 2^21
// seconds, and the instants at and about each of them, every few hours
// through the close ones, and the first and last of each stretch of the
// years between. No footer: after the last transition its type holds.
TEST(ReadZoneFile, EachInstantHasTheOffsetOfTheLastTransitionBeforeIt) {
  constexpr std::int64_t k1900 = -2208988800;  // 1900-01-01 00:00 UTC
  constexpr std::int64_t kStretch = std::int64_t{1} << 21;
  constexpr std::int64_t kDay = 86400;
  Sketch sketch;
  sketch.types = {{3600, false}, {7200, true}, {10800, true}, {-1800, false}};
  sketch.transitions = {
      {-2500000000, 3},               // 1890
      {k1900 + 5 * kStretch, 1},      // on a stretch's first second
      {k1900 + 5 * kStretch + 1, 2},  // and the next
      {kSummer2000 - 3 * kDay, 3},    // three days apart
      {kSummer2000, 1},
      {kSummer2000 + kDay, 2},
      {kWinter2000, 0},
      {kSummer2040, 1},
      {4133980799, 2},  // 2100-12-31 23:59:59
      {4133980800, 0},  // 2101-01-01
      {4147027200, 3},  // 2101-06-01
  };
  const std::optional<ZoneRules> rules = read(zone_file(sketch));
  ASSERT_TRUE(rules.has_value());
  std::vector<std::int64_t> instants = {-3000000000, k1900 - 1, k1900,
                                        5000000000};
  for (const Transition& t : sketch.transitions) {
    for (std::int64_t at = t.instant - 2 * kDay; at <= t.instant + 2 * kDay;
         at += 3 * 3600) {
      instants.push_back(at);
    }
    for (const std::int64_t at : {t.instant - 1, t.instant, t.instant + 1}) {
      instants.push_back(at);
    }
  }
  for (std::int64_t start = k1900; start < 4133980800; start += 97 * kStretch) {
    instants.push_back(start);
    instants.push_back(start + kStretch - 1);
  }
  for (const std::int64_t instant : instants) {
    SCOPED_TRACE(instant);
    EXPECT_EQ(walked_offset(sketch, instant), rules->utc_offset_at(instant));
  }
  // A few spelt out.
  expect_offsets(*rules, {{k1900 + 5 * kStretch - 1, -1800},
                          {k1900 + 5 * kStretch, 7200},
                          {k1900 + 5 * kStretch + 1, 10800},
                          {kSummer2000 - 1, -1800},
                          {kSummer2000 + kDay, 10800},
                          {4133980800, 3600},
                          {4147027200, -1800}});
}

// Clocks at -03:00 go on to 01:00 at midnight of 2000-10-08 (03:00 UTC), so
// that day has no midnight; they go back from 01:00 to midnight on
// 2001-02-18 (03:00 UTC), which so has two. Both are the C library's to
// choose.
TEST(ReadZoneFile, LeavesMidnightsThatFallTwiceOrNeverToTheCLibrary) {
  Sketch sketch;
  sketch.types = {{-10800, false}, {-7200, true}};
  sketch.transitions = {{970974000, 1}, {982465200, 0}};
  const std::optional<ZoneRules> rules = read(zone_file(sketch));
  ASSERT_TRUE(rules.has_value());
  expect_midnights(*rules, {{{2000, 10, 7}, 970876800 + 10800},
                            {{2000, 10, 8}, std::nullopt},
                            {{2000, 10, 9}, 971049600 + 7200},
                            {{2001, 2, 17}, 982368000 + 7200},
                            {{2001, 2, 18}, std::nullopt},
                            {{2001, 2, 19}, 982540800 + 10800}});
}

TEST(ReadZoneFile, RefusesEveryShortenedFile) {
  Sketch with_footer = central_european();
  with_footer.footer = "CET-1CEST,M3.5.0,M10.5.0/3";
  Sketch version_one = central_european();
  version_one.version = 0;
  version_one.transitions.pop_back();
  for (const Sketch& sketch : {with_footer, version_one}) {
    const Bytes whole = zone_file(sketch);
    ASSERT_TRUE(read(whole).has_value());
    for (std::size_t size = 0; size < whole.size(); ++size) {
      SCOPED_TRACE(size);
      EXPECT_FALSE(read_zone_file(whole.data(), size).has_value());
    }
  }
}

TEST(ReadZoneFile, RefusesDamagedFiles) {
  Sketch footer = central_european();
  footer.footer = "CET-1CEST,M3.5.0,M10.5.0/3";
  const Bytes sound = zone_file(footer);
  // The second header's place: after the first header and its data block
  // (no transitions, two types, four characters).
  const std::size_t second = kHeaderSize + 2 * 6 + 4;
  const std::size_t second_data = second + kHeaderSize;
  struct Case {
    std::string name;
    Bytes bytes;
  };
  std::vector<Case> cases;
  const auto damaged = [&](const std::string& name, std::size_t at,
                           unsigned char value) {
    Bytes bytes = sound;
    bytes.at(at) = value;
    cases.push_back({name, bytes});
  };
  const auto sketched = [&](const std::string& name, const Sketch& sketch) {
    cases.push_back({name, zone_file(sketch)});
  };
  damaged("magic", 0, 't');
  damaged("version 1 written as '1'", 4, '1');
  damaged("the second header's version", second + 4, '3');
  damaged("no types", second + kCountsOffset + 19, 0);
  damaged("more transitions than bytes", second + kTimeCountOffset, 0x10);
  // The third transition's type index, then the first type's isdst.
  damaged("a type index past the types", second_data + 3 * 8 + 2, 2);
  damaged("isdst 2", second_data + 3 * 8 + 3 + 4, 2);
  damaged("the second instant before the first", second_data + 8, 0x80);
  Sketch sketch = footer;
  sketch.leap_seconds = 1;
  sketched("leap seconds", sketch);
  sketch = footer;
  sketch.footer = "CET-1CEST";
  sketched("a footer the reader does not know", sketch);
  sketch = footer;
  sketch.types[0].offset = 26 * 3600;
  sketched("an offset of 26 hours", sketch);
  Bytes extra = sound;
  extra.push_back('\n');
  cases.push_back({"bytes after the footer", extra});
  Bytes no_newline = sound;
  no_newline.back() = ' ';
  cases.push_back({"a footer without its last newline", no_newline});

  ASSERT_TRUE(read(sound).has_value());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(read(c.bytes).has_value());
  }
}

}  // namespace
