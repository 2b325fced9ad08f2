#include "support/temp_dir_test.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>

namespace testing_support {

namespace fs = std::filesystem;

void TempDirTest::SetUp() {
  char pattern[] = "/tmp/vavuveve-test-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  dir_ = pattern;
  old_cwd_ = fs::current_path();
  fs::current_path(dir_);
}

void TempDirTest::TearDown() {
  if (!dir_.empty()) {
    fs::current_path(old_cwd_);
    fs::remove_all(dir_);
  }
}

void TempDirTest::write(const std::string& path, const std::string& bytes) {
  if (fs::path(path).has_parent_path()) {
    fs::create_directories(fs::path(path).parent_path());
  }
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string TempDirTest::contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace testing_support
