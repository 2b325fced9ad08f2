#include "support/fake_platform.h"

#include <algorithm>

#include "platform/civil_date.h"

namespace testing_support {
namespace {

class FakeInputFile : public platform::InputFile {
 public:
  FakeInputFile(const Bytes& bytes, std::size_t chunk, bool fail_length)
      : bytes_(bytes), chunk_(chunk), fail_length_(fail_length) {}

  std::size_t read(unsigned char* buffer, std::size_t size) override {
    const std::size_t n = std::min({size, chunk_, bytes_.size() - position_});
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position_), n,
                buffer);
    position_ += n;
    return n;
  }

  std::int64_t length() override {
    return fail_length_ ? -1 : static_cast<std::int64_t>(bytes_.size());
  }

 private:
  const Bytes& bytes_;
  std::size_t chunk_;
  bool fail_length_;
  std::size_t position_ = 0;
};

class FakeReportFile : public platform::ReportFile {
 public:
  FakeReportFile(FakePlatform& owner, std::string name)
      : owner_(owner), name_(std::move(name)) {}

  void write(std::string_view bytes) override {
    if (owner_.fail_report_write) {
      failed_ = true;
      return;
    }
    owner_.reports[name_].append(bytes);
  }

  bool close() override {
    owner_.events.push_back("close-report");
    return !failed_ && !owner_.fail_report_close;
  }

 private:
  FakePlatform& owner_;
  std::string name_;
  bool failed_ = false;
};

}  // namespace

platform::LocalMidnight fixed_offset_midnight(std::int64_t utc_offset_seconds) {
  return [utc_offset_seconds](int year, int month, int day) {
    return platform::days_from_fields(year, month, day) * 86400 -
           utc_offset_seconds;
  };
}

std::unique_ptr<platform::InputFile> FakePlatform::open_input_file(
    const std::string& path) {
  events.push_back("open-input " + path);
  const auto found = files.find(path);
  if (found == files.end()) {
    return nullptr;
  }
  return std::make_unique<FakeInputFile>(found->second, read_chunk,
                                         fail_length);
}

std::unique_ptr<platform::ReportFile> FakePlatform::open_report_file(
    const std::string& name) {
  events.push_back("open-report " + name);
  if (fail_report_open) {
    return nullptr;
  }
  reports[name].clear();
  return std::make_unique<FakeReportFile>(*this, name);
}

}  // namespace testing_support
