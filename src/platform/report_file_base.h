// What the report files of both platforms share: the first failure stops the
// writing and is kept, and the close ends the file where the writing ended.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/platform.h"

namespace platform {

class ReportFileBase : public ReportFile {
 public:
  void write(std::string_view bytes) final;
  bool close() final;
  std::string error() const final { return error_; }

 protected:
  // Writes all of `bytes`; on failure, says why.
  virtual std::optional<std::string> write_all(std::string_view bytes) = 0;
  // Cuts a file on a disk to `length` bytes (other files are left as they
  // are) and closes the handle; on failure, says why. Called once.
  virtual std::optional<std::string> end_and_close(std::uint64_t length) = 0;

 private:
  std::uint64_t written_ = 0;
  bool closed_ = false;
  std::string error_;
};

inline void ReportFileBase::write(std::string_view bytes) {
  if (closed_ || !error_.empty()) {
    return;
  }
  if (std::optional<std::string> failure = write_all(bytes)) {
    error_ = std::move(*failure);
    return;
  }
  written_ += bytes.size();
}

// A failed write still ends the file at what was written: the new text is
// then cut short, but never followed by the rest of the old one.
inline bool ReportFileBase::close() {
  if (closed_) {
    return false;
  }
  closed_ = true;
  std::optional<std::string> failure = end_and_close(written_);
  if (failure && error_.empty()) {
    error_ = std::move(*failure);
  }
  return error_.empty();
}

}  // namespace platform
