#include "main/view.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "main/forms.h"
#include "main/run_files.h"
#include "main/telling.h"
#include "render/render.h"
#include "render/sauce.h"

namespace vavuveve {
namespace {

// NO_COLOR, set and not empty, asks for no colours unless the command line
// names them (no-color.org).
const FormRow& view_form(const Options& options,
                         const platform::Platform& platform) {
  if (options.form != nullptr) {
    return *options.form;
  }
  return default_view_form(!platform.environment("NO_COLOR"));
}

// --view reads its file in pieces of this size, so that the memory it takes
// is the same whatever the file's length.
constexpr std::size_t kViewPieceSize = std::size_t{64} * 1024;

// Puts `file` out on `out` as `writer` writes it into `shown`, a piece at a
// time. Stops at the end of the file, at a failed read, or once `out` has
// failed: no one reads what would follow. Done unless a read failed.
platform::Done show_piece_by_piece(platform::InputFile& file,
                                   render::FormWriter& writer,
                                   std::string& shown,
                                   platform::ReportFile& out) {
  std::vector<unsigned char> piece(kViewPieceSize);
  for (;;) {
    platform::Count got = file.read(piece.data(), piece.size());
    if (got.count == 0) {
      return {std::move(got.error)};
    }
    writer.write(std::string_view(reinterpret_cast<const char*>(piece.data()),
                                  got.count));
    const bool written = out.write(shown).ok();
    shown.clear();
    if (!written) {
      return {};
    }
  }
}

// The title of the SAUCE record `file` ends with, if it has one and the file
// can be read at its end; where reading stands stays as it was.
std::optional<std::string> sauce_title(platform::InputFile& file) {
  const std::int64_t start = file.position();
  const std::int64_t length = file.length();
  if (start < 0 || length <= start) {
    return std::nullopt;
  }
  const std::int64_t tail = std::min<std::int64_t>(
      length - start, static_cast<std::int64_t>(render::kSauceMostTailBytes));
  std::string end(static_cast<std::size_t>(tail), '\0');
  // A title that cannot be read is no title.
  end.resize(platform::read_fully_at(
                 file, length - tail,
                 reinterpret_cast<unsigned char*>(end.data()), end.size())
                 .count);
  std::optional<render::FoundSauce> found = render::find_sauce(end);
  if (!found || found->title.empty()) {
    return std::nullopt;
  }
  return std::move(found->title);
}

}  // namespace

// --view: a colour-coded file shown on standard output. A read that fails
// leaves what was shown before it, cut short.
int view_file(const Options& options, platform::Platform& platform,
              Consoles& consoles) {
  if (!enter_directory(options, platform, consoles)) {
    return status(ExitStatus::kFailure);
  }
  const std::string& name = *options.view_file;
  const bool from_standard_input = name == "-";
  const std::string_view reason_name =
      from_standard_input ? kStandardInputName : std::string_view(name);
  const platform::Opened<platform::InputFile> opened =
      from_standard_input ? platform.open_standard_input()
                          : platform.open_input_file(name);
  if (!opened.file) {
    tell_reason(consoles, reason_name, opened.error, opened.host);
    return status(ExitStatus::kFailure);
  }
  const FormRow& form = view_form(options, platform);
  // The page's head goes out before the text's end is read: a SAUCE title
  // is looked for at the end first, where the file can be read there.
  // Standard input is read from where it stands, and never sought.
  // The parser refuses a form of the figures with --view.
  const render::Form coded = std::get<render::Form>(form.writer);
  const std::string title = coded == render::Form::kHtml
                                ? sauce_title(*opened.file).value_or(name)
                                : name;
  const platform::Opened<platform::ReportFile> out =
      platform.open_standard_output(form.on_console, "-");
  if (!out.file) {
    tell_reason(consoles, kStandardOutputName, out.error);
    return status(ExitStatus::kFailure);
  }
  std::string shown;
  const std::unique_ptr<render::FormWriter> writer =
      render::form_writer(coded, options.palette, title, shown);
  const platform::Done read =
      show_piece_by_piece(*opened.file, *writer, shown, *out.file);
  if (read.ok()) {
    writer->finish();
    out.file->write(shown);
  }
  const platform::Done written = out.file->close();
  if (!read.ok()) {
    tell_reason(consoles, reason_name, read.error);
    return status(ExitStatus::kFailure);
  }
  if (!written.ok()) {
    // A pipe's reader that took what it wanted (`| head`) is told nothing.
    if (!written.reader_left) {
      tell_reason(consoles, kStandardOutputName, written.error);
    }
    return status(ExitStatus::kReportNotWritten);
  }
  return status(ExitStatus::kSuccess);
}

}  // namespace vavuveve
