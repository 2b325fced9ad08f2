#include "platform/local_time_cache.h"

#include <algorithm>

namespace platform {
namespace {

using dates::days_from_civil;
using dates::kSecondsPerDay;

constexpr std::int64_t kDay = kSecondsPerDay;
// The offset is probed three days apart: a zone is taken to keep its offset
// between two probes that see the same one. A spell of another offset
// shorter than that would be missed; the shortest in the zone database from
// 1900 to 2100 lasted four days (Freetown, 1939), and spells of a week occur
// (Brazil 2000, Gaza 2040). The tests compare the cache with mktime() day by
// day in every installed zone.
constexpr std::int64_t kProbeStep = 3 * kDay;
// How far a span is probed either way from the instant that called for it.
constexpr std::int64_t kReach = 512 * kDay;
// The instants that can show a date's midnight lie within this of the day's
// start by the UTC clock: offsets stay within a day and a few hours.
constexpr std::int64_t kWindow = 2 * kDay;
// Dates from 1900 to 2100 are answered by arithmetic; others go to mktime().
constexpr std::int64_t kFirstDay = days_from_civil(1900, 1, 1);
constexpr std::int64_t kLastDay = days_from_civil(2100, 12, 31);
constexpr std::size_t kMaxSpans = 4096;
// A date needs at most a span on either side of its midnight and one for
// the midnight itself.
constexpr int kMaxLearnsPerDate = 3;
// See walk().
constexpr bool kStopAtOtherSpans = !VAVUVEVE_PLAIN_MIDNIGHT_CACHE_WALK;

}  // namespace

std::int64_t LocalMidnightCache::midnight(const dates::CalendarDate& date) {
  const std::int64_t day_number =
      dates::days_from_fields(date.year, date.month, date.day);
  if (day_number >= kFirstDay && day_number <= kLastDay) {
    if (const auto answer = by_arithmetic(day_number * kDay)) {
      ++arithmetic_answers_;
      return *answer;
    }
  }
  return plain_.midnight(date);
}

std::optional<std::int64_t> LocalMidnightCache::by_arithmetic(
    std::int64_t local_seconds) {
  const std::int64_t from = local_seconds - kWindow;
  const std::int64_t to = local_seconds + kWindow;
  // Most dates fall well inside the span the one before fell in.
  if (last_hit_ < spans_.size() && spans_[last_hit_].first <= from &&
      spans_[last_hit_].last >= to) {
    return local_seconds - spans_[last_hit_].offset;
  }
  for (int learnt = 0;; ++learnt) {
    const std::optional<std::int64_t> unknown = first_unknown(from, to);
    if (!unknown) {
      break;
    }
    if (learnt == kMaxLearnsPerDate || spans_.size() >= kMaxSpans ||
        !learn_span(*unknown)) {
      return std::nullopt;
    }
  }
  // Every instant of the window is known: count those that show midnight.
  std::optional<std::int64_t> answer;
  for (auto it = first_reaching(from); it != spans_.end() && it->first <= to;
       ++it) {
    const std::int64_t instant = local_seconds - it->offset;
    if (instant < it->first || instant > it->last) {
      continue;
    }
    if (answer && *answer != instant) {
      return std::nullopt;  // midnight falls twice
    }
    answer = instant;
    if (it->first <= from && it->last >= to) {
      last_hit_ = static_cast<std::size_t>(it - spans_.begin());
    }
  }
  return answer;  // nothing: midnight never falls, the clock jumps over it
}

std::vector<LocalMidnightCache::Span>::const_iterator
LocalMidnightCache::first_reaching(std::int64_t instant) const {
  // Spans that start more than the longest span before `instant` end before.
  return std::lower_bound(
      spans_.begin(), spans_.end(), instant - longest_span_,
      [](const Span& s, std::int64_t first) { return s.first < first; });
}

std::optional<std::int64_t> LocalMidnightCache::first_unknown(
    std::int64_t from, std::int64_t to) const {
  std::int64_t known_to = from;  // every instant before this is known
  for (auto it = first_reaching(from); it != spans_.end() && it->first <= to;
       ++it) {
    if (it->first > known_to) {
      return known_to;
    }
    known_to = std::max(known_to, it->last + 1);
  }
  if (known_to <= to) {
    return known_to;
  }
  return std::nullopt;
}

bool LocalMidnightCache::learn_span(std::int64_t instant) {
  const std::optional<std::int64_t> offset = plain_.utc_offset_at(instant);
  if (!offset) {
    return false;
  }
  const Span span{walk(instant, *offset, -1), walk(instant, *offset, +1),
                  *offset};
  spans_.insert(std::upper_bound(spans_.begin(), spans_.end(), span.first,
                                 [](std::int64_t first, const Span& s) {
                                   return first < s.first;
                                 }),
                span);
  longest_span_ = std::max(longest_span_, span.last - span.first);
  last_hit_ = spans_.size();
  return true;
}

// The farthest instant known to have `offset`, going from `instant` one way
// (direction +1 or -1) a probe step at a time. A change is narrowed down to
// the second; a walk that runs into a span already known with the same
// offset takes that span's far end and stops there. One that runs into a
// span with another offset narrows the change down only as far as that
// span's near end, sparing the conversions of narrowing the same change
// down a second time when a span is learnt from the instant after another's
// end: the benchmark case midnight_cache_walk shows the gain. Built with
// VAVUVEVE_PLAIN_MIDNIGHT_CACHE_WALK, a walk looks at the spans of its own
// offset only.
std::int64_t LocalMidnightCache::walk(std::int64_t instant, std::int64_t offset,
                                      std::int64_t direction) const {
  std::int64_t known = instant;
  for (std::int64_t distance = kProbeStep; distance <= kReach;
       distance += kProbeStep) {
    const std::int64_t probe = instant + direction * distance;
    std::optional<std::int64_t> other;  // nearest instant with another offset
    for (auto it = first_reaching(probe);
         it != spans_.end() && it->first <= probe; ++it) {
      if (it->last < probe) {
        continue;
      }
      if (it->offset == offset) {
        return direction > 0 ? it->last : it->first;
      }
      if (!kStopAtOtherSpans) {
        continue;
      }
      other = direction > 0 ? std::max(it->first, known + 1)
                            : std::min(it->last, known - 1);
    }
    if (!other && plain_.utc_offset_at(probe) != offset) {
      other = probe;
    }
    if (other) {
      return last_with_offset(known, *other, offset);
    }
    known = probe;
  }
  return known;
}

// The instant next to the change of offset between `known`, which has
// `offset`, and `changed`, which has another, on the side of `known`.
std::int64_t LocalMidnightCache::last_with_offset(std::int64_t known,
                                                  std::int64_t changed,
                                                  std::int64_t offset) const {
  while (changed - known > 1 || known - changed > 1) {
    const std::int64_t middle = known + (changed - known) / 2;
    if (plain_.utc_offset_at(middle) == offset) {
      known = middle;
    } else {
      changed = middle;
    }
  }
  return known;
}

}  // namespace platform
