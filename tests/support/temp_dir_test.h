// A test fixture that runs each test in a fresh directory under /tmp, made
// the current directory for the test and removed, with the old current
// directory restored, at the end.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace testing_support {

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes `bytes` to `path`, making the directories on its way.
  static void write(const std::string& path, const std::string& bytes);
  static std::string contents(const std::string& path);

  std::string dir_;

 private:
  std::filesystem::path old_cwd_;
};

}  // namespace testing_support
