// The program's view of the operating system's files and console. The real
// implementations are posix_platform.cc and windows_platform.cc; tests use
// in-memory fakes. The time comes from clock.h and dates/local_time.h.
//
// Each call's contract is written here once, with what differs by system
// ("POSIX:", "Windows:"); the implementations' headers say only how they
// keep it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/opened_inputs.h"

namespace platform {

// How a call below that can fail says so: it gives its value and, when it
// failed, why, in the system's words, in one object (an Opened, a Count, a
// Done), whose `error` is empty when the call succeeded. No reason is fetched
// afterwards, and none outlives the value it came with.

// What a read gives.
struct Count {
  std::size_t count = 0;   // the bytes read; 0 at the end or after a failure
  std::string error = {};  // why the read failed; empty when it did not
};

// What a call gives that has nothing else to give.
struct Done {
  std::string error = {};  // why the call failed; empty when it did not
  // For a report: the failure was a write whose reader had gone, a pipe's
  // (`| head` read what it wanted), so that no one is left to tell.
  bool reader_left = false;

  bool ok() const { return error.empty(); }
};

// An input opened read-only, in binary mode.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // Reads up to `size` bytes where reading stands, and moves on past them.
  // A count of 0 is the end of the file, or a failed read (its error says
  // which): the program treats both as the end.
  virtual Count read(unsigned char* buffer, std::size_t size) = 0;
  // The file's length in bytes now, or -1 when it cannot be told.
  virtual std::int64_t length() = 0;
  // Where reading stands, in bytes from the file's start; -1 where that
  // cannot be told (a pipe).
  virtual std::int64_t position() { return -1; }
  // Reads up to `size` bytes at `offset` from the file's start, leaving
  // where reading stands as it was: 0 bytes at the end, and where the file
  // cannot be read so (a pipe, whose position() is -1).
  virtual Count read_at(std::int64_t offset, unsigned char* buffer,
                        std::size_t size) {
    static_cast<void>(offset);
    static_cast<void>(buffer);
    static_cast<void>(size);
    return {};
  }
};

// The report, opened for writing. Bytes are written as given: the caller
// writes its own CR LF line ends. A report that is a file is written to a new
// file beside it (see report_file_base.h), which takes its place only when
// close() succeeds: until then, and for good after any failure, a stop or a
// report never closed, the old report stays byte for byte (or there is
// none), and the new file is removed. Anything else (standard output, a
// FIFO, a device) gets the bytes as they are written.
class ReportFile {
 public:
  virtual ~ReportFile() = default;
  // The first write that fails ends the writing: later writes are dropped,
  // and they, flush() and close() give its reason.
  virtual Done write(std::string_view bytes) = 0;
  // Hands what was written on to the disk, where that is what makes a
  // report last (a report replaced whole), without putting it in place yet,
  // so that a run with several reports syncs them all before it puts any in
  // place; done when every write and the flush succeeded. close() flushes
  // by itself a report not flushed so.
  virtual Done flush() = 0;
  // Makes what was written the report, and closes it; done only when every
  // write, the flush to the disk and the replacing succeeded. The folder a
  // report was put in is left to Platform::sync_folders. A second close
  // gives what the first gave.
  virtual Done close() = 0;
  // The folder the report was put in by close(), whose entries are to be
  // handed on to the disk (see Platform::sync_folders); empty where there is
  // none.
  virtual std::string placed_in() const { return {}; }
};

// The history of runs, a file of lines the run reads and then adds one to;
// what it held is never rewritten.
class HistoryFile {
 public:
  virtual ~HistoryFile() = default;
  // The file's length when it was opened: what the run reads of it.
  virtual std::int64_t size() const = 0;
  // Reads up to `size` bytes from `offset` on, within size(): 0 bytes at
  // the end.
  virtual Count read_at(std::int64_t offset, unsigned char* buffer,
                        std::size_t size) = 0;
  // Adds `bytes` at the file's end in one write, then flushes them to the
  // disk (fsync / FlushFileBuffers); done only when all of it was written and
  // flushed. Earlier bytes are never touched, whatever fails, and a failed
  // append takes back what part of `bytes` went in, so that the file is as
  // it was.
  virtual Done append(std::string_view bytes) = 0;
};

class Console {
 public:
  virtual ~Console() = default;
  // A text that cannot be handed on is dropped: a console is no reason to
  // stop the run.
  virtual void write(std::string_view text) = 0;
  // Hands buffered text on to the device; the reason of the first text that
  // could not be handed on, of all written so far. Only what the console
  // alone carries (help, version) makes that a failure of the run.
  virtual Done flush() = 0;
  // True when the text goes to a terminal that a person watches.
  virtual bool is_terminal() const = 0;
};

// Where a DOS name was placed on the host, and by which drive variable (see
// dos_path.h), if one placed it; {path} alone says that none did.
struct HostPath {
  std::string path;
  std::string variable = {};  // e.g. VAVUVEVE_DRIVE_C; empty when none did
  std::string value = {};     // then: the variable's value
  // Why the name may not be placed at all (a report at the root of a drive
  // nothing places); empty when it may.
  std::string problem = {};
  // When the drive was looked for only in the run's own folders (up to the
  // parent of the nearest one named as the name's first folder) and none
  // held the name: the farthest place tried, `path` being the nearest; else
  // empty.
  std::string farthest_tried = {};
  // When the name's drive letter was placed by nothing the sysop set (not
  // its variable; only the run's folders, or the path as written where the
  // host has no such drive): the drive's variable, which would place it.
  std::string unset_variable = {};
};

// What entering a folder gives: why it could not be entered, if it could not,
// and where its name was looked for.
struct Entered {
  std::string error;  // empty when the folder was entered
  HostPath host = {};
};

// What an open gives: the file, or why there is none.
template <typename File>
struct Opened {
  std::unique_ptr<File> file;  // null when the open failed
  std::string error;           // then: why, in the system's words
  HostPath host = {};          // where the name was looked for
  // Or, for a file the run writes, the name under which the run already
  // opened the same file (error is then empty).
  std::string same_file_as = {};
};

// How a report is to be opened.
struct ReportOpening {
  // How long a report that another program holds open, so that it can be
  // neither replaced nor written, is waited for when it is put in place (a
  // Windows board showing the bulletin to a caller). Where no program can
  // hold a file so (POSIX), there is nothing to wait for.
  std::chrono::milliseconds held_report_wait = kDefaultHeldReportWait;
  // Whether that wait is told on the console, when standard output is a
  // console (Windows): a line saying what is waited for and how long.
  bool tell_wait = false;
};

// What a report on standard output holds, so that a console can show it as
// its characters: the board's CP437 bytes, UTF-8, or UTF-8 with ANSI colour
// sequences that a Windows console is asked to follow. A file or a pipe gets
// the bytes, whatever they hold.
enum class OutputText { kCp437, kUtf8, kUtf8WithColours };

class Platform {
 public:
  virtual ~Platform() = default;
  // Makes the folder `name` the current one, so that the run goes on as if
  // started there. Its bytes are a name of the system's own, as typed on the
  // command line; a drive letter is placed as a report's is (see dos_path.h).
  virtual Entered change_directory(const std::string& name) = 0;
  // Opens an existing regular file for reading. `path` is a DOS-style path
  // (see dos_path.h): found whatever its letter case, its drive letter placed
  // on the host. Its bytes are a name of the system's own, as typed on the
  // command line. Windows: opened with all sharing allowed (others may read,
  // write, rename or delete the file meanwhile), and only a file on a disk
  // passes.
  virtual Opened<InputFile> open_input_file(const std::string& path) = 0;
  // As open_input_file, for a path the board's own files give (the user list
  // in Config.dat's data directory), whose bytes are CP437 text. Windows
  // looks it up by its characters; POSIX by its bytes, else by its
  // characters in UTF-8 (see find_path).
  virtual Opened<InputFile> open_board_input(const std::string& path) = 0;
  // Standard input, read as it is (a file, a pipe, a terminal), as an input
  // of the run: a standard output that is the same file is refused.
  virtual Opened<InputFile> open_standard_input() = 0;
  // Opens the report for writing and takes it for this run alone, from now
  // until after the new report is in place, whether or not there is an old
  // one: a name held by another run is refused, and so is one of the inputs
  // this platform has opened (under any name), so that a report can never
  // overwrite the BBS's own files; an old report this run may not write is
  // refused too, and so is a second name for a file this run already writes
  // (Opened::same_file_as), before anything is written to it. A report
  // reached through a symbolic link replaces the link's target. The name is
  // found as the inputs' names are, with its folder standing for the file
  // when placing a drive letter. Opening may wait (a FIFO waits for its
  // reader). A stop from now on removes the new file before the process
  // ends.
  // POSIX: the new file carries an open file description lock, which other
  // runs' (and this run's other) opens of it are refused by; a stop is
  // SIGINT, SIGTERM or SIGHUP.
  // Windows: while the report is open others may do anything with the old
  // report (callers read it) and read the new file but not write it; a
  // board that holds the old report open against its replacing gets the
  // new bytes written over it instead, after a wait of up to
  // `how.held_report_wait` for one that lets it be neither replaced nor
  // written; a stop is the console's (Ctrl-C, Ctrl-Break, its window
  // closed).
  virtual Opened<ReportFile> open_report_file(const std::string& name,
                                              const ReportOpening& how) = 0;
  // Opens the history for reading and appending, creating it (empty) when it
  // does not exist, and takes it for this run alone until the HistoryFile is
  // destroyed: a history another run holds is refused as a report another
  // run holds is; one of the inputs this platform has opened is refused as a
  // report is; a folder, a FIFO or a device is refused (a history must be a
  // regular file). From then on it counts among the run's files, so that a
  // report opened afterwards under any name that is the same file is
  // refused (Opened::same_file_as). A history this open created is removed
  // again when the HistoryFile goes without a line added (a run refused
  // before its scan writes nothing). The name is placed as a report's name
  // is, and the Opened carries the HostPath as for reports.
  // POSIX: held by an open file description lock on the whole file.
  // Windows: while it is open others may read it but not write it, and
  // another run's open fails on its sharing.
  virtual Opened<HistoryFile> open_history_file(const std::string& name) = 0;
  // Standard output as a report: the bytes as given, no line end translated,
  // nothing cut. POSIX: a terminal shows the bytes as its own settings say.
  // Windows: a console is written the characters `text` says the bytes
  // stand for, and follows the ANSI colour sequences of
  // OutputText::kUtf8WithColours. Refused when it is one of the inputs,
  // however it was opened (`1<>Config.dat`, `>>DATA/USER.LST`), and, as a
  // second name, when the run already writes it (a second "-", or a file
  // standard output is); a standard output that was closed when the program
  // started fails every write. `name` is the name the command line gave it.
  virtual Opened<ReportFile> open_standard_output(OutputText text,
                                                  const std::string& name) = 0;
  // Hands the entries of each folder named (where reports were put in place)
  // on to the disk, each folder once, however many reports it holds. A
  // folder that cannot be synced is left to the system: the reports are in
  // place by then either way. POSIX: fsync() of each folder. Windows puts a
  // report in place written through (MOVEFILE_WRITE_THROUGH, ReplaceFileW)
  // and has nothing to do here.
  virtual void sync_folders(const std::vector<std::string>& folders) {
    static_cast<void>(folders);
  }
  // The TZ this platform's C library could not read and so set aside, local
  // times then following the system's own zone; nothing when TZ was read or
  // is unset. POSIX: always nothing, the C library reading any TZ itself
  // (a zone file, else a rule). Windows: a TZ the C runtime does not read
  // (see runtime_reads_time_zone).
  virtual std::optional<std::string> unreadable_time_zone() const = 0;
  // An environment variable's value, in the system's encoding (Windows:
  // UTF-8); nothing when it is unset or empty.
  virtual std::optional<std::string> environment(
      const std::string& name) const = 0;
  // True when standard error is the journal: systemd's JOURNAL_STREAM
  // names its device and inode ("DEVICE:INODE", against fstat(2) of
  // standard error), so that its lines may carry their priorities. Never on
  // Windows.
  virtual bool standard_error_is_journal() const = 0;
  // The current folder's name on the host; empty when the system cannot
  // tell it.
  virtual std::string current_folder() const = 0;
};

// Whether JOURNAL_STREAM's value names the file of device `device` and inode
// `inode`, in decimal as systemd writes it.
bool journal_stream_names(std::string_view value, std::uint64_t device,
                          std::uint64_t inode);

// Reads until `size` bytes are in or the file yields no more: the count read,
// and the failure that ended it short, if one did.
Count read_fully(InputFile& file, unsigned char* buffer, std::size_t size);

// As read_fully, from `offset` on, by `file`'s read_at (an InputFile or a
// HistoryFile), leaving where reading stands as it was.
template <typename File>
Count read_fully_at(File& file, std::int64_t offset, unsigned char* buffer,
                    std::size_t size) {
  Count done;
  while (done.count < size) {
    Count got = file.read_at(offset + static_cast<std::int64_t>(done.count),
                             buffer + done.count, size - done.count);
    if (got.count == 0) {
      done.error = std::move(got.error);
      break;
    }
    done.count += got.count;
  }
  return done;
}

}  // namespace platform
