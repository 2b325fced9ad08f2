#include "support/temp_dir_test.h"

namespace testing_support {

namespace fs = std::filesystem;

// Under /tmp itself, whatever TMPDIR says: some tests name the folder by
// its DOS path, \TMP\....
void TempDirTest::SetUp() {
  temp_.emplace("/tmp");
  dir_ = temp_->path();
  old_cwd_ = fs::current_path();
  fs::current_path(dir_);
}

void TempDirTest::TearDown() {
  fs::current_path(old_cwd_);
  temp_.reset();
}

}  // namespace testing_support
