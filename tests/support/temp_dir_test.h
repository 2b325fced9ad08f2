// A test fixture that runs each test in a fresh folder under /tmp (see
// TempDir), made the current folder for the test; the old current folder is
// restored at the end.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace testing_support {

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes `bytes` to `path`, making the folders on its way.
  static void write(const std::string& path, const std::string& bytes) {
    write_file(path, bbs_builder::Bytes(bytes.begin(), bytes.end()));
  }
  static std::string contents(const std::string& path) {
    return read_file(path);
  }

  std::string dir_;

 private:
  std::optional<TempDir> temp_;
  std::filesystem::path old_cwd_;
};

}  // namespace testing_support
