// Every text the program prints on the console, and its exit statuses.
#pragma once

#include <string>
#include <string_view>

namespace vavuveve {

enum class ExitStatus : int {
  kSuccess = 0,
  kFailure = 1,             // bad command line, or an input or the report
                            // could not be opened
  kReportNotWritten = 255,  // a write to the report or its close failed
};

inline constexpr std::string_view kBanner = "\nVAVUveve program\n";
inline constexpr std::string_view kUsage =
    "  Usage: VAVUveve <output-filename>\n";
inline constexpr std::string_view kConfigNotFound =
    "  Error: Config.dat not found.\n";
inline constexpr std::string_view kRunFromBbsDirectory =
    "  This program must be run from the main BBS directory.\n";

inline std::string user_list_open_error(std::string_view path) {
  return "  Error: could not open user list " + std::string(path) + ".\n";
}

inline std::string output_open_error(std::string_view name) {
  return "  Error: could not open output file " + std::string(name) + ".\n";
}

// Starts on a line of its own: the progress line has no line end.
inline std::string output_write_error(std::string_view name) {
  return "\n  Error: could not write output file " + std::string(name) + ".\n";
}

}  // namespace vavuveve
