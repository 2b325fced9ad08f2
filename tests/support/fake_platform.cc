#include "support/fake_platform.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "messages/reasons.h"

namespace testing_support {
namespace {

class FakeInputFile : public platform::InputFile {
 public:
  // Clamping `readable` to the size keeps `readable_ - position_` in read() from wrapping, and
  // makes a limit at or past the end behave like no limit.
  FakeInputFile(const Bytes& bytes, std::size_t chunk, bool fail_length,
                std::size_t readable, std::function<void()> before_read)
      : bytes_(bytes),
        chunk_(chunk),
        fail_length_(fail_length),
        readable_(std::min(readable, bytes.size())),
        before_read_(std::move(before_read)) {}

  platform::Count read(unsigned char* buffer, std::size_t size) override {
    if (before_read_) {
      before_read_();
    }
    const std::size_t n = std::min({size, chunk_, readable_ - position_});
    if (n == 0 && readable_ < bytes_.size()) {
      return {0, FakePlatform::kReadFailed};
    }
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position_), n,
                buffer);
    position_ += n;
    return {n};
  }

  std::int64_t length() override {
    return fail_length_ ? -1 : static_cast<std::int64_t>(bytes_.size());
  }

 private:
  const Bytes& bytes_;
  std::size_t chunk_;
  bool fail_length_;
  std::size_t readable_;
  std::function<void()> before_read_;
  std::size_t position_ = 0;
};

class FakeReportFile : public platform::ReportFile {
 public:
  FakeReportFile(FakePlatform& owner, std::string name)
      : owner_(owner), name_(std::move(name)) {}

  // Like the real files, the old report is replaced only by the first write.
  platform::Done write(std::string_view bytes) override {
    if (owner_.fail_report_write) {
      failure_.error = FakePlatform::kWriteFailed;
      return failure_;
    }
    std::string& report = owner_.reports[name_];
    if (!written_) {
      report.clear();
      written_ = true;
    }
    report.append(bytes);
    return failure_;
  }

  platform::Done flush() override { return failure_; }

  platform::Done close() override {
    owner_.events.push_back("close-report");
    if (owner_.fail_report_close && failure_.ok()) {
      failure_.error = FakePlatform::kWriteFailed;
    }
    return failure_;
  }

 private:
  FakePlatform& owner_;
  std::string name_;
  bool written_ = false;
  platform::Done failure_;
};

class FakeHistoryFile : public platform::HistoryFile {
 public:
  // `held_` is looked up by `name_`, not by the moved-from `name`, which works because `name_` is
  // declared, and so initialised, first.
  FakeHistoryFile(FakePlatform& owner, std::string name)
      : owner_(owner), name_(std::move(name)), held_(owner.histories[name_]) {}

  std::int64_t size() const override {
    return static_cast<std::int64_t>(held_.size());
  }

  platform::Count read_at(std::int64_t offset, unsigned char* buffer,
                          std::size_t size) override {
    const std::size_t from = static_cast<std::size_t>(offset);
    std::size_t end = held_.size();
    if (const auto& bad = owner_.history_unreadable) {
      if (from >= bad->first && from < bad->second) {
        return {0, FakePlatform::kReadFailed};
      }
      if (from < bad->first) {
        end = std::min(end, bad->first);
      }
    }
    if (from >= end) {
      return {};
    }
    const std::size_t n = std::min(size, end - from);
    std::copy_n(held_.begin() + static_cast<std::ptrdiff_t>(from), n, buffer);
    return {n};
  }

  platform::Done append(std::string_view bytes) override {
    owner_.events.push_back("append-history " + name_);
    if (owner_.fail_history_append) {
      return {FakePlatform::kWriteFailed};
    }
    owner_.histories[name_].append(bytes);
    return {};
  }

 private:
  FakePlatform& owner_;
  std::string name_;
  std::string held_;  // what the history held when it was opened
};

}  // namespace

std::optional<std::string> FakePlatform::environment(
    const std::string& name) const {
  const auto found = variables.find(name);
  if (found == variables.end() || found->second.empty()) {
    return std::nullopt;
  }
  return found->second;
}

platform::Entered FakePlatform::change_directory(const std::string& name) {
  events.push_back("enter " + name);
  if (std::find(folders.begin(), folders.end(), name) == folders.end()) {
    return {kMissing, {name}};
  }
  return {};
}

platform::Opened<platform::InputFile> FakePlatform::open_input_file(
    const std::string& path) {
  events.push_back("open-input " + path);
  const auto found = files.find(path);
  if (found == files.end()) {
    return {nullptr, kMissing};
  }
  const auto limit = read_limit.find(path);
  const std::size_t readable =
      limit == read_limit.end() ? found->second.size() : limit->second;
  // Reached only when the input exists, so trying a missing input does not block a history of the
  // same name.
  opened_inputs_.insert(path);
  return {std::make_unique<FakeInputFile>(found->second, read_chunk,
                                          fail_length, readable, before_read),
          {}};
}

platform::Opened<platform::InputFile> FakePlatform::open_board_input(
    const std::string& path) {
  board_inputs.push_back(path);
  return open_input_file(path);
}

platform::Opened<platform::InputFile> FakePlatform::open_standard_input() {
  // Leaves two events, this one and then "open-input -".
  events.push_back("open-standard-input");
  return open_input_file("-");
}

platform::Opened<platform::ReportFile> FakePlatform::open_report_file(
    const std::string& name, const platform::ReportOpening& how) {
  events.push_back("open-report " + name);
  report_openings.push_back(how);
  if (before_report_open) {
    before_report_open();
  }
  if (fail_report_open) {
    return {nullptr, kOpenRefused};
  }
  if (written_.count(name) != 0) {
    return {nullptr, {}, {}, name};
  }
  written_.insert(name);
  return {std::make_unique<FakeReportFile>(*this, name), {}};
}

platform::Opened<platform::HistoryFile> FakePlatform::open_history_file(
    const std::string& name) {
  events.push_back("open-history " + name);
  if (fail_history_open) {
    return {nullptr, kOpenRefused};
  }
  if (opened_inputs_.count(name) != 0) {
    return {nullptr, messages::kReportIsAnInput};
  }
  if (written_.count(name) != 0) {
    return {nullptr, {}, {}, name};
  }
  written_.insert(name);
  return {std::make_unique<FakeHistoryFile>(*this, name), {}};
}

platform::Opened<platform::ReportFile> FakePlatform::open_standard_output(
    platform::OutputText text, const std::string& name) {
  events.push_back("open-standard-output");
  standard_output_text = text;
  if (written_.count("-") != 0) {
    return {nullptr, {}, {}, name};
  }
  written_.insert("-");
  return {std::make_unique<FakeReportFile>(*this, "-"), {}};
}

}  // namespace testing_support
