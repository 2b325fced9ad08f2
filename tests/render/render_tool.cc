// Writes a board file in one of the render forms on standard output, with the
// settings the command line does not reach: for the checkers in tests/forms,
// which look at the forms through real tools (ansilove, Chromium).
//
//   render_tool FORM FILE [--title TEXT] [--generated TEXT] [--date CCYYMMDD]
//               [--no-sauce] [--colors PAIRS]
//
// FORM is bbs, ansi, html, text or ans. The file is read and written in
// pieces of kPieceSize bytes, cut wherever that falls, as --view does. The
// page's title is that of the file's SAUCE record when it has one with a
// title, found in the file's end before the text is read; otherwise TEXT,
// or the file's name.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "render/palette.h"
#include "render/render.h"
#include "render/sauce.h"

namespace {

// Small and odd, so that the pieces end inside sequences and records.
constexpr std::size_t kPieceSize = 997;

const std::map<std::string, render::Form> kForms = {
    {"bbs", render::Form::kBbs},
    {"ansi", render::Form::kAnsi},
    {"html", render::Form::kHtml},
    {"text", render::Form::kText},
    {"ans", render::Form::kAns}};

struct Arguments {
  render::Form form = render::Form::kText;
  std::string file;
  std::string title;
  std::string generated;
  std::string date;
  bool sauce = true;
  render::Palette palette = render::kDefaultPalette;
};

std::optional<Arguments> parse(const std::vector<std::string>& args) {
  if (args.size() < 2 || kForms.count(args[0]) == 0) {
    return std::nullopt;
  }
  Arguments parsed;
  parsed.form = kForms.at(args[0]);
  parsed.file = args[1];
  parsed.title = args[1];
  for (std::size_t i = 2; i < args.size(); ++i) {
    const bool has_value = i + 1 < args.size();
    if (args[i] == "--no-sauce") {
      parsed.sauce = false;
    } else if (args[i] == "--title" && has_value) {
      parsed.title = args[++i];
    } else if (args[i] == "--generated" && has_value) {
      parsed.generated = args[++i];
    } else if (args[i] == "--date" && has_value) {
      parsed.date = args[++i];
    } else if (args[i] == "--colors" && has_value) {
      const std::optional<render::Palette> palette =
          render::parse_palette(args[++i], render::kDefaultPalette);
      if (!palette) {
        return std::nullopt;
      }
      parsed.palette = *palette;
    } else {
      return std::nullopt;
    }
  }
  return parsed;
}

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

// The title a caller that can read the file's end first gives the page.
std::string page_title(const std::string& bytes, const std::string& given) {
  const std::size_t end_size =
      std::min(bytes.size(), render::kSauceMostTailBytes);
  const std::optional<render::FoundSauce> sauce = render::find_sauce(
      std::string_view(bytes).substr(bytes.size() - end_size));
  return sauce && !sauce->title.empty() ? sauce->title : given;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Arguments> args =
      parse(std::vector<std::string>(argv + 1, argv + argc));
  if (!args) {
    std::fprintf(stderr,
                 "usage: render_tool bbs|ansi|html|text|ans FILE [--title "
                 "TEXT] [--generated TEXT] [--date CCYYMMDD] [--no-sauce] "
                 "[--colors PAIRS]\n");
    return 2;
  }
  const std::optional<std::string> bytes = read_file(args->file);
  if (!bytes) {
    std::fprintf(stderr, "render_tool: cannot read %s\n", args->file.c_str());
    return 1;
  }
  const std::string title = page_title(*bytes, args->title);
  render::FormSettings settings;
  settings.page = {title, args->generated};
  settings.sauce = {args->sauce, args->title, args->date};
  std::string out;
  const std::unique_ptr<render::FormWriter> writer =
      render::form_writer(args->form, args->palette, settings, out);
  for (std::size_t at = 0; at < bytes->size(); at += kPieceSize) {
    writer->write(std::string_view(*bytes).substr(at, kPieceSize));
    std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
    out.clear();
  }
  writer->finish();
  std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
  std::cout.flush();
  return std::cout ? 0 : 1;
}
