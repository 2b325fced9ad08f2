#include "platform/local_time_cache.h"

#include <algorithm>
#include <utility>

#include "platform/civil_date.h"

namespace platform {
namespace {

constexpr std::int64_t kDay = 86400;
// The offset is probed a week apart: a zone is taken to keep its offset
// between two probes that see the same one. Spells of another offset shorter
// than this would be missed; the tests compare the cache with mktime() over
// a century of days in zones with odd histories to show there are none.
constexpr std::int64_t kProbeStep = 7 * kDay;
// How far a span is probed either way from the instant that called for it.
constexpr std::int64_t kReach = 512 * kDay;
// Midnights this close to the end of a span are left to mktime(): a change
// of offset just past it could make such a midnight fall twice or never.
// Zones have changed their offset by a whole day at most.
constexpr std::int64_t kMargin = 2 * kDay;
// Dates from 1800 to 2300 are answered by arithmetic; others go to mktime().
constexpr std::int64_t kFirstDay = days_from_civil(1800, 1, 1);
constexpr std::int64_t kLastDay = days_from_civil(2300, 1, 1);
constexpr std::size_t kMaxSpans = 4096;

// Day number of a date with mktime()'s normalisation: months outside 1 to 12
// carry into the year, days count on from the month's first.
std::int64_t normalised_day(int year, int month, int day) {
  if (month >= 1 && month <= 12) {
    return days_from_civil(year, month, 1) + day - 1;
  }
  std::int64_t month_index = std::int64_t{month} - 1;
  std::int64_t full_year = std::int64_t{year} + month_index / 12;
  month_index %= 12;
  if (month_index < 0) {
    month_index += 12;
    --full_year;
  }
  return days_from_civil(full_year, static_cast<int>(month_index + 1), 1) +
         day - 1;
}

}  // namespace

LocalMidnightCache::LocalMidnightCache(PlainMidnight plain, OffsetAt offset_at)
    : plain_(std::move(plain)), offset_at_(std::move(offset_at)) {}

std::int64_t LocalMidnightCache::midnight(int year, int month, int day) {
  const std::int64_t day_number = normalised_day(year, month, day);
  if (day_number >= kFirstDay && day_number <= kLastDay) {
    const std::int64_t local_seconds = day_number * kDay;
    std::int64_t answer = 0;
    Lookup lookup = from_spans(local_seconds, answer);
    if (lookup == Lookup::kUnknown && spans_.size() < kMaxSpans) {
      // The true midnight lies within a day of the day's start by the UTC
      // clock: learn the stretch around that.
      if (const std::optional<Span> span = learn_span(local_seconds)) {
        const auto at = std::upper_bound(
            spans_.begin(), spans_.end(), span->first,
            [](std::int64_t first, const Span& s) { return first < s.first; });
        spans_.insert(at, *span);
        longest_span_ = std::max(longest_span_, span->last - span->first);
        last_hit_ = 0;
        lookup = from_spans(local_seconds, answer);
      }
    }
    if (lookup == Lookup::kAnswered) {
      ++arithmetic_answers_;
      return answer;
    }
  }
  ++plain_answers_;
  return plain_(year, month, day);
}

LocalMidnightCache::Lookup LocalMidnightCache::from_spans(
    std::int64_t local_seconds, std::int64_t& answer) const {
  auto answered_by = [&](const Span& span) {
    const std::int64_t instant = local_seconds - span.offset;
    if (instant >= span.first + kMargin && instant <= span.last - kMargin) {
      answer = instant;
      return true;
    }
    return false;
  };
  if (last_hit_ < spans_.size() && answered_by(spans_[last_hit_])) {
    return Lookup::kAnswered;
  }
  Lookup lookup = Lookup::kUnknown;
  // Spans are sorted by their start and may overlap a little; look at every
  // one that could hold the midnight.
  const auto end = std::upper_bound(
      spans_.begin(), spans_.end(), local_seconds + kDay,
      [](std::int64_t instant, const Span& s) { return instant < s.first; });
  for (auto it = end; it != spans_.begin();) {
    --it;
    if (it->first + longest_span_ + kDay < local_seconds) {
      break;  // this one and all before it end too early
    }
    if (answered_by(*it)) {
      last_hit_ = static_cast<std::size_t>(it - spans_.begin());
      return Lookup::kAnswered;
    }
    if (local_seconds >= it->first - kDay && local_seconds <= it->last + kDay) {
      lookup = Lookup::kNearChange;
    }
  }
  return lookup;
}

const LocalMidnightCache::Span* LocalMidnightCache::span_holding(
    std::int64_t instant) const {
  const auto end = std::upper_bound(
      spans_.begin(), spans_.end(), instant,
      [](std::int64_t t, const Span& s) { return t < s.first; });
  for (auto it = end; it != spans_.begin();) {
    --it;
    if (it->first + longest_span_ < instant) {
      break;
    }
    if (instant <= it->last) {
      return &*it;
    }
  }
  return nullptr;
}

std::optional<LocalMidnightCache::Span> LocalMidnightCache::learn_span(
    std::int64_t instant) {
  const std::optional<std::int64_t> offset = offset_at_(instant);
  if (!offset) {
    return std::nullopt;
  }
  // The last instant known to have the offset, walking from `instant` one
  // way (direction +1 or -1) a probe step at a time; a change is narrowed
  // down to within a day. A walk that runs into a span already learned with
  // the same offset takes that span's far end and stops there.
  auto reach = [&](std::int64_t direction) {
    std::int64_t known = instant;
    for (std::int64_t distance = kProbeStep; distance <= kReach;
         distance += kProbeStep) {
      const std::int64_t probe = instant + direction * distance;
      if (const Span* span = span_holding(probe); span && span->offset == *offset) {
        return direction > 0 ? span->last : span->first;
      }
      if (offset_at_(probe) != offset) {
        std::int64_t changed = probe;
        while ((changed - known) * direction > kDay) {
          const std::int64_t middle = known + (changed - known) / 2;
          if (offset_at_(middle) == offset) {
            known = middle;
          } else {
            changed = middle;
          }
        }
        return known;
      }
      known = probe;
    }
    return known;
  };
  return Span{reach(-1), reach(+1), *offset};
}

}  // namespace platform
