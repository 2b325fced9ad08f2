// How the run tells what happened: lines on standard error beside the
// console's messages, and names as a message shows them.
#pragma once

#include <string>
#include <string_view>

#include "main/consoles.h"
#include "main/messages.h"
#include "main/options.h"
#include "platform/platform.h"

namespace vavuveve {

int status(ExitStatus s);

// A line on standard error, after what the console already holds.
void tell(Consoles& consoles, const std::string& line);

// A warning on standard error: the run goes on.
void warn(Consoles& consoles, const std::string& line);

// The reason line for a file, with the note on where it was looked for; no
// line when `reason` is empty.
void tell_reason(Consoles& consoles, std::string_view name,
                 const std::string& reason,
                 const platform::HostPath& host = {});

// Why a file the run writes could not be opened: its reason, or that the
// run already writes it under another name.
template <typename File>
void tell_refusal(Consoles& consoles, const std::string& name,
                  const platform::Opened<File>& opened) {
  if (!opened.same_file_as.empty()) {
    tell(consoles, reason_line(name, same_file_reason(opened.same_file_as)));
    return;
  }
  tell_reason(consoles, name, opened.error, opened.host);
}

// A name as a message shows it: byte for byte in a file or a pipe, which
// logs and callers read as they are; with its control characters as '?'
// where a terminal would take them for commands, or on standard error.
std::string shown(const Consoles& consoles, std::string_view name);

// A file the run writes that could not be written in full: its message,
// after the progress line, and its reason.
void tell_write_failure(std::string_view name, const std::string& reason,
                        const Options& options, Consoles& consoles);

}  // namespace vavuveve
