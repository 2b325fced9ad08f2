/*
 * Turns report bytes into readable notation and back, each in one pass from left to right that
 * tests the longer sequences before single characters. It also supplies the expected text of a
 * report without users, already in notation.
 */
#include "support/report_notation.h"

namespace testing_support {
namespace {

constexpr std::string_view kBar = "\u2261";  // ≡ in UTF-8

}  // namespace

std::string report_bytes(std::string_view notation) {
  std::string bytes;
  for (std::size_t i = 0; i < notation.size(); ++i) {
    // Whatever follows the ^ is copied unexamined, digit or not: "^3A" gives the bytes 03 33 41. A
    // ^ at the very end has nothing to pair with and stays a plain ^.
    if (notation[i] == '^' && i + 1 < notation.size()) {
      bytes += '\x03';
      bytes += notation[++i];
    } else if (notation.substr(i, kBar.size()) == kBar) {
      bytes += '\xF0';
      // The bar takes three bytes in UTF-8: this skips two and the loop's own step the third.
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
      // A CR or LF outside a pair is spelt out so that a wrong line end shows in a comparison.
      // report_bytes does not turn these marks back.
      notation += bytes[i] == '\n' ? "<LF>" : "<CR>";
    } else {
      notation += bytes[i];
    }
  }
  return notation;
}

// In "^50^0" the 5 is a colour and the 0 after it the figure. `system_name` goes in as it is, so a
// ^ in it would read as a colour code.
std::string empty_report_notation(const std::string& system_name) {
  return "^3System user statistics for ^6≡^4 " + system_name +
         " ^6≡^0\n"
         "\n"
         "  ^3Number of Users: ^50^0\n"
         "  ^3User Statistics:^0(^2min^0/^5ave^0/^7max^0)\n"
         "    ^1Age: ^20^0/^50^0/^70^0\n"
         "    ^1Logons: ^20^0/^50^0/^70^0 in ^20^0/^50^0/^70 ^0days\n"
         "    ^1Last Online: ^20^0/^50^0/^70 ^0days ago\n"
         "    ^1Time Online: ^20^0/^50^0/^70^0 hours\n"
         "    ^1Modem Speed: ^20^0/^50^0/^70^0\n"
         "\n"
         "    ^1Email sent:  ^20^0/^5 0^0/^7  0^0   "
         "^1Feedback sent: ^20^0/^50^0/^70^0\n"
         "    ^1Msgs Posted: ^20^0/^5 0^0/^7  0^0   "
         "^1Msgs Read:     ^20^0/^50^0/^70^0\n"
         "    ^1Chains Run:  ^20^0/^5 0^0/^7  0^0   "
         "^1Gfiles Read:   ^20^0/^50^0/^70^0\n"
         "\n"
         "    ^1Uploads:   ^2   0^0/^5   0^0/^7   0^0 files "
         "^20^0/^5  0^0/^7   0^0 megabytes\n"
         "    ^1Downloads: ^2   0^0/^5   0^0/^7   0^0 files "
         "^20^0/^5  0^0/^7   0^0 megabytes\n"
         "    ^1Ratio:     ^21.00^0/^51.00^0/^71.00^0\n";
}

}  // namespace testing_support
