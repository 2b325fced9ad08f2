#include "support/report_notation.h"

namespace testing_support {
namespace {

constexpr std::string_view kBar = "\u2261";  // ≡ in UTF-8

}  // namespace

std::string report_bytes(std::string_view notation) {
  std::string bytes;
  for (std::size_t i = 0; i < notation.size(); ++i) {
    if (notation[i] == '^' && i + 1 < notation.size()) {
      bytes += '\x03';
      bytes += notation[++i];
    } else if (notation.substr(i, kBar.size()) == kBar) {
      bytes += '\xF0';
      i += kBar.size() - 1;
    } else if (notation[i] == '\n') {
      bytes += "\r\n";
    } else {
      bytes += notation[i];
    }
  }
  return bytes;
}

std::string report_notation(std::string_view bytes) {
  std::string notation;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x03' && i + 1 < bytes.size()) {
      notation += '^';
      notation += bytes[++i];
    } else if (bytes[i] == '\xF0') {
      notation += kBar;
    } else if (bytes.substr(i, 2) == "\r\n") {
      notation += '\n';
      ++i;
    } else if (bytes[i] == '\n' || bytes[i] == '\r') {
      notation += bytes[i] == '\n' ? "<LF>" : "<CR>";
    } else {
      notation += bytes[i];
    }
  }
  return notation;
}

}  // namespace testing_support
