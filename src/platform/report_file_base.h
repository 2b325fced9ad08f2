// What the report files of both platforms share: the first failure stops the
// writing and is kept, given by every flush and close after it; a report on a
// disk is written to a new file beside the old one, which takes the old one's
// place only once it is complete, and is removed on any failure, so that the
// old report stays as it was.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/platform.h"

namespace platform {

class ReportFileBase : public ReportFile {
 public:
  Done write(std::string_view bytes) final;
  Done flush() final;
  Done close() final;

 protected:
  // Writes all of `bytes`.
  virtual Done write_all(std::string_view bytes) = 0;
  // Hands what was written on to the disk where that makes it last. Called
  // once at most, after the writes.
  virtual Done flush_written() { return {}; }
  // Ends the report and closes it: `complete` when every write succeeded.
  // Called once.
  virtual Done finish(bool complete) = 0;

 private:
  bool closed_ = false;
  Done failure_;  // the first failure, kept
};

inline Done ReportFileBase::write(std::string_view bytes) {
  if (!closed_ && failure_.ok()) {
    failure_ = write_all(bytes);
  }
  return failure_;
}

inline Done ReportFileBase::flush() {
  if (closed_ || !failure_.ok()) {
    return failure_;
  }
  failure_ = flush_written();
  return failure_;
}

inline Done ReportFileBase::close() {
  if (closed_) {
    return failure_;
  }
  closed_ = true;
  Done finished = finish(failure_.ok());
  if (failure_.ok()) {
    failure_ = std::move(finished);
  }
  return failure_;
}

// A report written to a new file that this run holds, in the old report's
// folder under a name of its own (see new_report_path). The new file takes
// the old one's place only when every write and the flush to the disk have
// succeeded; on any failure, and when the report is never closed, it is
// removed while the run still holds it, and the old report (or the lack of
// one) stays.
class ReplacingReportFile : public ReportFileBase {
 public:
  std::string placed_in() const final { return placed_in_; }

 protected:
  // Flushes the new file's bytes to the disk.
  virtual Done flush_new() = 0;
  // Puts the new bytes where the old report was; on failure, leaves the old
  // report as it was.
  virtual Done put_in_place() = 0;
  // The folder a report put in place is in, for placed_in(); none by
  // default.
  virtual std::string folder_of_report() const { return {}; }
  // Removes the new file. Called before release(), so that it cannot take a
  // file another run has made meanwhile.
  virtual void remove_new() = 0;
  // Closes what the run holds, letting other runs at the report.
  virtual void release() = 0;

  // For the destructors of the classes below: a report never closed leaves
  // the old one as it was.
  void abandon_unless_finished() {
    if (!finished_) {
      finished_ = true;
      remove_new();
      release();
    }
  }

 private:
  Done flush_written() final {
    flushed_ = true;
    return flush_new();
  }

  Done finish(bool complete) final {
    finished_ = true;
    Done done;
    if (complete && !flushed_) {
      done = flush_new();
    }
    if (complete && done.ok()) {
      done = put_in_place();
    }
    if (complete && done.ok()) {
      placed_in_ = folder_of_report();
    }
    if (!complete || !done.ok()) {
      remove_new();
    }
    release();
    return done;
  }

  bool finished_ = false;
  bool flushed_ = false;
  std::string placed_in_;
};

// What follows a report's own name in the name of its new file.
inline constexpr std::string_view kNewReportSuffix = ".VAVUveve-new";

// The longest name of a file most file systems take, in bytes (POSIX) or
// UTF-16 units (Windows).
inline constexpr std::size_t kLongestFileName = 255;

// A short mark of `name` (FNV-1a), as eight hexadecimal digits.
inline std::string name_mark(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (const char c : name) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  constexpr char kDigits[] = "0123456789abcdef";
  std::string mark(8, '0');
  for (std::size_t i = 8; i-- > 0; hash >>= 4) {
    mark[i] = kDigits[hash & 0xF];
  }
  return mark;
}

// The new file for the report at `path`: in its folder, named after it, e.g.
// GFILES/.STATS.ANS.VAVUveve-new, the leading dot keeping it out of a POSIX
// listing. A name that would be longer than `longest_name` bytes is the
// report's name cut short (between two UTF-8 characters) with a mark of the
// whole name, so that a report whose name the file system takes is never
// refused for its new file's sake. `separators` are the characters that end
// a folder's name.
inline std::string new_report_path(
    std::string_view path, std::string_view separators,
    std::size_t longest_name = kLongestFileName) {
  const std::size_t slash = path.find_last_of(separators);
  const std::size_t name_start =
      slash == std::string_view::npos ? 0 : slash + 1;
  const std::string_view folder = path.substr(0, name_start);
  const std::string_view name = path.substr(name_start);
  if (1 + name.size() + kNewReportSuffix.size() <= longest_name) {
    return std::string(folder) + "." + std::string(name) +
           std::string(kNewReportSuffix);
  }
  // "." + the name's start + "~" + its mark + the suffix.
  const std::size_t room = longest_name - 1 - 1 - 8 - kNewReportSuffix.size();
  std::size_t cut = std::min(room, name.size());
  while (cut > 0 && cut < name.size() &&
         (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
    --cut;  // not inside a UTF-8 character
  }
  return std::string(folder) + "." + std::string(name.substr(0, cut)) + "~" +
         name_mark(name) + std::string(kNewReportSuffix);
}

}  // namespace platform
