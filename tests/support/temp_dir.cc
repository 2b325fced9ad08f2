/*
 * Gives a test a new folder of its own, files to put in it and ways to look at them, and deletes
 * the folder with the object. File writes end in the free write_file, which makes missing parent
 * folders and throws when the bytes cannot be written.
 */
#include "support/temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace testing_support {
namespace {

namespace fs = std::filesystem;

// A new folder under `parent`: tries random names until one is free.
std::string make_new_folder(const fs::path& parent) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path folder =
        parent / ("vavuveve-test-" + std::to_string(random() % 1000000000));
    // False means the name is taken, so another is tried. Other failures, such as a missing
    // parent, throw at once.
    if (fs::create_directory(folder)) {
      return folder.string();
    }
  }
  throw std::runtime_error("no new folder under " + parent.string());
}

}  // namespace

TempDir::TempDir() : path_(make_new_folder(fs::temp_directory_path())) {}

TempDir::TempDir(const std::string& parent) : path_(make_new_folder(parent)) {}

TempDir::~TempDir() {
  // Tests may take permissions away; give them back so all can go.
  allow_all();
  // The error code form keeps a failed removal from throwing out of the destructor.
  std::error_code error;
  fs::remove_all(path_, error);
}

void TempDir::allow_all() const {
  std::error_code error;
  // A folder gets its permissions back before increment() steps into it, which is what lets the
  // walk enter it. increment() also overwrites the error from permissions(), so one refused entry
  // does not end the walk.
  for (auto it = fs::recursive_directory_iterator(path_, error);
       !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add,
                    error);
  }
}

void TempDir::write(const std::string& name,
                    const bbs_builder::Bytes& bytes) const {
  write_file(*this / name, bytes);
}

void TempDir::write(const std::string& name, const std::string& text) const {
  write(name, bbs_builder::Bytes(text.begin(), text.end()));
}

void TempDir::make_dir(const std::string& name) const {
  fs::create_directories(fs::path(path_) / name);
}

bool TempDir::exists(const std::string& name) const {
  return fs::exists(fs::path(path_) / name);
}

std::string TempDir::read(const std::string& name) const {
  return read_file(*this / name);
}

std::vector<std::pair<std::string, std::string>> TempDir::snapshot() const {
  std::vector<std::pair<std::string, std::string>> files;
  // Only regular files are listed, so an empty folder leaves no trace. Names are relative to the
  // folder and sorted, because the walk's order is unspecified; snapshots can then be compared
  // directly.
  for (const auto& entry : fs::recursive_directory_iterator(path_)) {
    if (entry.is_regular_file()) {
      files.emplace_back(fs::relative(entry.path(), path_).string(),
                         read_file(entry.path().string()));
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

void write_file(const std::string& path, const bbs_builder::Bytes& bytes) {
  const fs::path file(path);
  // A bare name such as "a.txt" has no parent, so there is no folder to make.
  if (file.has_parent_path()) {
    fs::create_directories(file.parent_path());
  }
  if (!bbs_builder::write_file(path, bytes)) {
    throw std::runtime_error("cannot write " + path);
  }
}

// A file that cannot be opened gives an empty string, the same as an empty file; exists() tells a
// missing one apart.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

}  // namespace testing_support
