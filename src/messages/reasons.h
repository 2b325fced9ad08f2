// The texts that code below src/main gives out: the program's name and
// version, which the JSON report carries, and the reasons the platform gives
// for a file it refuses. The reasons travel as the system's own words do (in
// Opened::error and ReportFile::error()), and the run puts them on their
// reason line. Every other console text is in main/messages.h, which
// includes this; this includes nothing of the program's, so that every layer
// may include it.
#pragma once

#include <string>
#include <string_view>

namespace messages {

inline constexpr std::string_view kProgramName = "VAVUveve";
inline constexpr std::string_view kVersion = VAVUVEVE_VERSION;

// Why a report name was refused.
inline constexpr const char* kReportIsAnInput =
    "it is one of the files this run reads";
inline constexpr const char* kReportInUse =
    "in use by another run (the file is locked)";
inline constexpr const char* kReportHeldOpen =
    "held open by another program (it lets the report be neither replaced "
    "nor written)";

// A file the run would write that it leaves as it is: on Windows an old
// report or the history with the read-only attribute; on POSIX an old report
// whose mode or owner keeps this run from writing it (`reason`: the
// system's words).
inline constexpr const char* kReadOnlyAttribute =
    "the file is read-only (attrib -r clears the attribute)";
inline std::string report_not_writable(std::string_view reason) {
  return "the report is read-only for this run (" + std::string(reason) +
         "; chmod u+w, or run as a user who may write it)";
}

// On a Windows console while a report that another program holds open is
// waited for; it follows the progress line, which it ends, and the line
// end after it is the run's.
inline std::string held_report_wait_line(std::string_view name,
                                         long long seconds) {
  return "\n  Waiting up to " + std::to_string(seconds) + " s for " +
         std::string(name) + ", which another program holds open...";
}

// Why a name that exists is not taken as an input or a report.
inline constexpr const char* kNotARegularFile = "not a regular file";
inline constexpr const char* kNotAFileOnADisk = "not a file on a disk";

// A report directly at the root of drive `letter` (upper case), which
// neither its variable nor the path as written places.
inline std::string no_folder_for_drive(char letter, std::string_view variable) {
  return std::string("no folder stands for drive ") + letter + ": (set " +
         std::string(variable) + " to the host folder that does)";
}

// A system error that the system has no words for.
inline std::string unnamed_system_error(unsigned long code) {
  return "error " + std::to_string(code);
}

}  // namespace messages
