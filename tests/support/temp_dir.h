// The tests' one temporary folder: new and empty, removed with everything in
// it when the object goes. Names below it are given with "/" and in UTF-8
// (ASCII on Windows, whose narrow names are in the ANSI code page).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "bbs_builder.h"

namespace testing_support {

class TempDir {
 public:
  // A folder under the system's temporary folder, or under `parent`.
  TempDir();
  explicit TempDir(const std::string& parent);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const {
    return path_ + "/" + name;
  }

  // Writes a file below the folder, making the folders on its way.
  void write(const std::string& name, const bbs_builder::Bytes& bytes) const;
  void write(const std::string& name, const std::string& text) const;
  void make_dir(const std::string& name) const;
  bool exists(const std::string& name) const;
  std::string read(const std::string& name) const;
  // Gives the owner every permission on everything below the folder again.
  void allow_all() const;
  // Every file below the folder with its bytes, for before/after checks.
  std::vector<std::pair<std::string, std::string>> snapshot() const;

 private:
  std::string path_;
};

// Writes a file, making the folders on its way; throws when it cannot.
void write_file(const std::string& path, const bbs_builder::Bytes& bytes);

// A file's bytes, in binary; empty when it cannot be read.
std::string read_file(const std::string& path);

}  // namespace testing_support
