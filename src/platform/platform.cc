#include "platform/platform.h"

#include <charconv>
#include <utility>

namespace platform {

Count read_fully(InputFile& file, unsigned char* buffer, std::size_t size) {
  Count done;
  while (done.count < size) {
    Count got = file.read(buffer + done.count, size - done.count);
    if (got.count == 0) {
      done.error = std::move(got.error);
      break;
    }
    done.count += got.count;
  }
  return done;
}

namespace {

// A decimal number that takes all of `text`.
std::optional<std::uint64_t> decimal(std::string_view text) {
  std::uint64_t number = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  if (text.empty() || error != std::errc() || stop != end) {
    return std::nullopt;
  }
  return number;
}

}  // namespace

bool journal_stream_names(std::string_view value, std::uint64_t device,
                          std::uint64_t inode) {
  const std::size_t colon = value.find(':');
  if (colon == std::string_view::npos) {
    return false;
  }
  return decimal(value.substr(0, colon)) == device &&
         decimal(value.substr(colon + 1)) == inode;
}

}  // namespace platform
