// Every text the program prints on the console, and its exit statuses. The
// few that the layers below give out as well are in messages/reasons.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "main/quoting.h"
#include "messages/reasons.h"

namespace vavuveve {

enum class ExitStatus : int {
  kSuccess = 0,
  kFailure = 1,             // bad command line, or an input or the report
                            // could not be opened
  kOddRecords = 3,          // --check found user records that cannot be right
  kReportNotWritten = 255,  // a write to the report or its close failed
  kOutOfMemory = 255,       // an allocation failed: nothing was finished
};

// Shared with the layers below (messages/reasons.h).
using messages::kProgramName;
using messages::kVersion;

// How reason lines name standard output when it carries the viewed file or
// the help.
inline constexpr std::string_view kStandardOutputName = "standard output";
// And standard input, when --view - reads it.
inline constexpr std::string_view kStandardInputName = "standard input";

// The reason for a report name that ends in a separator.
inline constexpr std::string_view kNamesAFolder = "Is a directory";

inline constexpr std::string_view kBanner = "\nVAVUveve program\n";
// The progress line, "\r  Processing user #3 of 41...", rewritten in place.
inline constexpr std::string_view kProgressStart = "\r  Processing user #";
inline constexpr std::string_view kProgressOf = " of ";
inline constexpr std::string_view kProgressEnd = "...";
inline constexpr std::string_view kUsage =
    "  Usage: VAVUveve <output-filename>\n";
inline constexpr std::string_view kConfigNotFound =
    "  Error: Config.dat not found.\n";
inline constexpr std::string_view kRunFromBbsDirectory =
    "  This program must be run from the main BBS directory.\n";
// On standard error after Config.dat's reason: the folder it was looked for
// in, quoted as reason lines quote names, and what to do.
inline std::string config_looked_for_in(std::string_view folder) {
  return std::string(kProgramName) + ": looked for Config.dat in " +
         shell_quoted(folder) +
         "; run in the board's main folder, or name it with -C DIR\n";
}

// -C DIR that cannot be entered.
inline std::string directory_error(std::string_view name) {
  return "  Error: could not enter directory " + std::string(name) + ".\n";
}

inline std::string user_list_open_error(std::string_view path) {
  return "  Error: could not open user list " + std::string(path) + ".\n";
}

inline std::string output_open_error(std::string_view name) {
  return "  Error: could not open output file " + std::string(name) + ".\n";
}

// Ends the progress line, which has no line end of its own, before a
// message.
inline constexpr std::string_view kAfterProgressLine = "\n";

// After kAfterProgressLine, unless no progress line was shown.
inline std::string output_write_error(std::string_view name) {
  return "  Error: could not write output file " + std::string(name) + ".\n";
}

// Starts on a line of its own, as memory may run out after the progress line.
// Written, with the reason line after it, without allocating anything.
inline constexpr std::string_view kOutOfMemory = "\n  Error: out of memory.\n";
inline constexpr std::string_view kOutOfMemoryReason =
    "VAVUveve: Cannot allocate memory\n";

// A command line the program cannot follow: an unknown option, a missing or
// bad value (one of the problems below).
inline std::string usage_error(std::string_view problem) {
  return "  Error: " + std::string(problem) + ".\n";
}

// On standard error beside a usage error, so that a log of the run's
// standard error says why it failed.
inline std::string usage_problem_line(std::string_view problem) {
  return std::string(kProgramName) + ": " + one_line(problem) + "\n";
}
inline constexpr std::string_view kNoReportNamed =
    "VAVUveve: no output file named (usage: VAVUveve [OPTION]... "
    "<output-filename>)\n";

// `nearest`: the option's spelling nearest to it, if one is near.
inline std::string unknown_option(std::string_view argument,
                                  std::string_view nearest = {}) {
  std::string problem = "unknown option " + std::string(argument);
  if (!nearest.empty()) {
    problem += " (did you mean " + std::string(nearest) + "?)";
  }
  return problem;
}

// On standard error, naming the arguments after the report's name, which
// the run ignores; each quoted as reason lines quote names.
inline std::string ignored_arguments_line(
    const std::vector<std::string>& arguments) {
  std::string line = std::string(kProgramName) + ": ignored:";
  for (const std::string& argument : arguments) {
    line += " " + shell_quoted(argument);
  }
  return line + "\n";
}

inline std::string option_needs_a_value(std::string_view option) {
  return "option " + std::string(option) + " needs a value";
}

// `names`: every form's, as form_names() lists them.
inline std::string unknown_format(std::string_view value,
                                  std::string_view names) {
  return "unknown format " + std::string(value) + " (" + std::string(names) +
         ")";
}

inline std::string bad_output(std::string_view value, std::string_view names) {
  return "bad output " + std::string(value) + " (FORMAT:FILE, FORMAT one of " +
         std::string(names) + ")";
}

// A name in --charts=FORMS that names no form; `nearest`: the form's name
// nearest to it, if one is near, else `names`: the forms --charts takes.
inline std::string unknown_chart_form(std::string_view name,
                                      std::string_view nearest,
                                      std::string_view names) {
  return "unknown form " + std::string(name) + " in --charts (" +
         (nearest.empty() ? std::string(names)
                          : "did you mean " + std::string(nearest) + "?") +
         ")";
}

// A form --charts cannot end with block bars (html, json, ...).
inline std::string form_takes_no_charts(std::string_view form,
                                        std::string_view names) {
  return "form " + std::string(form) + " takes no --charts (only " +
         std::string(names) + ")";
}

// --charts= with an empty name in its list ("", "bbs,", "bbs,,ans").
inline std::string chart_form_missing(std::string_view value,
                                      std::string_view names) {
  return "an empty form name in --charts=" + std::string(value) + " (" +
         std::string(names) + ", with commas between)";
}

inline std::string bad_colours(std::string_view value) {
  return "bad colours " + std::string(value) +
         " (DIGIT:COLOUR pairs, e.g. 0:7,1:11)";
}

inline std::string bad_wait(std::string_view value, int longest_seconds) {
  return "bad wait " + std::string(value) + " (whole seconds, 0 to " +
         std::to_string(longest_seconds) + ")";
}

// `action` (--view, --check) with what writes a file (--output, --history,
// for --check the report's name too).
inline std::string writes_no_file(std::string_view action,
                                  std::string_view option) {
  return std::string(action) +
         " writes nothing but standard output, so takes no " +
         std::string(option);
}
inline std::string view_writes_no_file(std::string_view option) {
  return writes_no_file("--view", option);
}
inline std::string check_writes_no_file(std::string_view option) {
  return writes_no_file("--check", option);
}

inline constexpr std::string_view kCheckTakesNoView =
    "--check reads the user list, so takes no --view";

// --check with a form other than text or json.
inline std::string check_lists_as_text_or_json(std::string_view form) {
  return "--check lists in text or json, not " + std::string(form);
}

// On standard error after --check's list, when it found odd records.
inline std::string odd_records_line(std::int64_t count) {
  return std::string(kProgramName) + ": " + std::to_string(count) +
         (count == 1 ? " user record" : " user records") + " cannot be right\n";
}

// A report, or the history, named twice over: `other` is the name the run
// already writes the file under, quoted as reason lines quote names.
inline std::string same_file_reason(std::string_view other) {
  return "it is the same file as " + shell_quoted(other) +
         ", which this run writes too";
}

// --view with a form of the figures, not of the text.
inline std::string view_needs_text(std::string_view form) {
  return "--view shows a colour-coded file, not " + std::string(form);
}

// On standard error, beside a file's message: why, in the system's words,
// and `note`. The name is quoted as a shell word when it needs to be, so that
// the line stays one line and can be pasted into a shell.
inline std::string reason_line(std::string_view name, std::string_view reason,
                               std::string_view note = {}) {
  return std::string(kProgramName) + ": " + shell_quoted(name) + ": " +
         one_line(reason) + std::string(note) + "\n";
}

// The note after a reason when a drive variable placed the name: where on the
// host the file was looked for, and the variable's setting.
inline std::string drive_variable_note(std::string_view host_path,
                                       std::string_view variable,
                                       std::string_view value) {
  return " (tried " + shell_quoted(host_path) + "; " + std::string(variable) +
         "=" + shell_quoted(value) + ")";
}

// The note after a reason when the drive was looked for only in the run's
// folders, up to a board's drive (see platform::host_path): the nearest and
// the farthest place tried.
// `variable`: the drive's, which would place it instead.
inline std::string run_folders_note(std::string_view nearest,
                                    std::string_view farthest,
                                    std::string_view variable) {
  return " (tried " + shell_quoted(nearest) + " through " +
         shell_quoted(farthest) + "; or set " + std::string(variable) +
         " to the host folder that stands for the drive)";
}

// The note after a reason when nothing placed the name's drive letter, and
// the host has no such drive: the variable (VAVUVEVE_DRIVE_C) that would.
inline std::string unplaced_drive_note(std::string_view variable) {
  const char letter = variable.empty() ? '?' : variable.back();
#ifdef _WIN32
  return std::string(" (there is no drive ") + letter + ":; set " +
         std::string(variable) + " to the folder that stands for it)";
#else
  return std::string(" (no folder stands for drive ") + letter + ":; set " +
         std::string(variable) + " to the host folder that does)";
#endif
}

// The reason beside the history's name when some of its lines are not a
// run's: they are skipped. The first is counted from the history's start,
// or, `from_end`, from its last line.
inline std::string damaged_history_lines(std::int64_t count, std::int64_t first,
                                         bool from_end) {
  const std::string where =
      std::to_string(first) + (from_end ? " from the end" : "");
  if (count == 1) {
    return "skipped line " + where +
           ", which is damaged (not a run's line); remove or mend that line, "
           "the history's other lines are kept";
  }
  return "skipped " + std::to_string(count) +
         " damaged lines (not a run's lines), the first line " + where +
         "; remove or mend those lines, the history's other lines are kept";
}

// On standard error after the banner, when the platform could not read TZ
// and set it aside (see Platform::unreadable_time_zone). The setting is
// quoted as a drive variable's is, so that the line stays one line.
inline std::string unreadable_time_zone_line(std::string_view tz) {
  return std::string(kProgramName) + ": TZ=" + shell_quoted(tz) +
         ": not a time zone this system can read; using the Windows time "
         "zone\n";
}

inline std::string version_text() {
  return std::string(kProgramName) + " " + std::string(kVersion) +
         "\n"
         "User statistics for a DOS BBS, as a colour-coded report.\n"
         "Released under the MIT licence.\n";
}

// The help up to its list of options.
inline constexpr std::string_view kHelpStart =
    "Usage: VAVUveve [OPTION]... <output-filename>\n"
    "\n"
    "Writes the user statistics of a DOS bulletin-board system as a report\n"
    "with the board's colour codes, for the board to show its callers. Run it\n"
    "from the board's main directory, the one holding Config.dat: it reads\n"
    "Config.dat and the user list USER.LST in the board's data directory,\n"
    "never changes either, and writes the minimum, average and maximum of\n"
    "seventeen per-user figures to <output-filename>. Names may be written as\n"
    "on DOS (C:\\BBS\\GFILES\\STATS.ANS), in any letter case.\n"
    "\n"
    "<output-filename> may be - for standard output; the console's text then\n"
    "goes to standard error.\n"
    "\n"
    "Options:\n";

// After the options' lines (see option_help).
inline constexpr std::string_view kHelpEnd =
    "\n"
    "Environment:\n"
    "  VAVUVEVE_DRIVE_C  the host folder that stands for drive C: in DOS "
    "names\n"
    "                    (VAVUVEVE_DRIVE_D for D:, and so on); when unset, "
    "the\n"
    "                    current folder or the nearest parent under which the\n"
    "                    rest of the name is found, else the path as written;\n"
    "                    for C:\\BBS\\... run in or below a folder named BBS,\n"
    "                    only up to the parent of the nearest such folder\n"
    "  TZ                the time zone that day counts follow\n"
    "  NO_COLOR          when set and not empty, --view shows text, not ansi,\n"
    "                    unless --format says otherwise\n"
    "\n"
    "Exit status: 0 when the report was written, 1 when the run could not\n"
    "start, 255 when the report could not be written in full; with --check,\n"
    "0 when no record is odd and 3 when some are.\n"
    "\n";

// The help's last line: where the manual is. The Windows zip carries the
// manual page as a web page beside the program.
#ifdef _WIN32
inline constexpr std::string_view kManualPointer =
    "More: VAVUveve.1.html beside VAVUveve.exe\n";
#else
inline constexpr std::string_view kManualPointer = "More: man VAVUveve\n";
#endif

// `option_lines`: the help's lines of the options, from their table.
inline std::string help_text(std::string_view option_lines) {
  return std::string(kHelpStart) + std::string(option_lines) +
         std::string(kHelpEnd) + std::string(kManualPointer);
}

}  // namespace vavuveve
