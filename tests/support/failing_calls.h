// Faults for a platform under test (see platform/faults.h): one chosen call
// of the system fails, as a full disk or a failing device would fail it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/faults.h"

namespace testing_support {

class FailingCall : public platform::Faults {
 public:
  // The `nth` call of kind `call` (counted from 1) on a path that holds
  // `path_part` fails with `code`.
  FailingCall(platform::SystemCall call, int code, std::string path_part = {},
              int nth = 1)
      : call_(call), code_(code), path_part_(std::move(path_part)), nth_(nth) {}

  std::optional<int> failure(platform::SystemCall call,
                             std::string_view path) override {
    if (call != call_ || path.find(path_part_) == std::string_view::npos) {
      return std::nullopt;
    }
    ++seen_;
    return seen_ == nth_ ? std::optional<int>(code_) : std::nullopt;
  }

  // How many calls of the kind, on such a path, were made.
  int seen() const { return seen_; }

 private:
  platform::SystemCall call_;
  int code_;
  std::string path_part_;
  int nth_;
  int seen_ = 0;
};

}  // namespace testing_support
