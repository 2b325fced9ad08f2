// Reports written the way a person reads them: ^ and a digit for a colour
// code, "≡" for the bar byte 0xF0, and \n for a line end (CR LF).
#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// The report bytes that `notation` stands for.
std::string report_bytes(std::string_view notation);

// Report bytes shown in the notation, for readable failure messages.
std::string report_notation(std::string_view bytes);

// The whole report, in the notation, of a run that admitted no user.
std::string empty_report_notation(const std::string& system_name);

}  // namespace testing_support
