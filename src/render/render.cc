#include "render/render.h"

#include <optional>
#include <string>
#include <vector>

#include "render/coded_text.h"
#include "render/utf8.h"

namespace render {
namespace {

constexpr std::string_view kAnsiReset = "\x1b[0m";

// Everything before the title, and from the title to the text. The page
// needs no file, font or script beyond itself: the fonts named are the
// usual local monospace ones, and "monospace" stands in when none is there.
constexpr std::string_view kHtmlStart =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<title>";
// The newline after <pre> is one the HTML parser drops, so that a first
// line that is empty is kept.
constexpr std::string_view kHtmlMiddle =
    "</title>\n"
    "<style>\n"
    "body { margin: 0; background: #000000; }\n"
    "pre { margin: 0; padding: 8px; background: #000000; color: #AAAAAA;\n"
    "  font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", Consolas,"
    " monospace;\n"
    "  font-size: 16px; line-height: 20px; }\n"
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "<pre>\n";
constexpr std::string_view kHtmlEnd =
    "</pre>\n"
    "</body>\n"
    "</html>\n";

std::string ansi_colour(PcColour colour) {
  return "\x1b[0;40;" + std::to_string(sgr_foreground(colour)) + "m";
}

void write_ansi_line(std::ostream& out, const Line& line,
                     const Palette& palette) {
  std::optional<PcColour> shown;
  for (const Run& run : line.runs) {
    const PcColour colour = colour_of_digit(palette, run.digit);
    if (shown != colour) {
      out << ansi_colour(colour);
      shown = colour;
    }
    out << run.text;
  }
  if (line.ended) {
    out << kAnsiReset << '\n';
  }
}

// `text` (UTF-8) with the characters that HTML gives a meaning escaped.
std::string html_escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// One span for each stretch of runs whose digits show in the same colour.
void write_html_line(std::ostream& out, const Line& line,
                     const Palette& palette) {
  const std::vector<Run>& runs = line.runs;
  for (std::size_t i = 0; i < runs.size();) {
    const PcColour colour = colour_of_digit(palette, runs[i].digit);
    out << "<span style=\"color:" << html_rgb(colour) << "\">";
    for (; i < runs.size() && colour_of_digit(palette, runs[i].digit) == colour;
         ++i) {
      out << html_escaped(runs[i].text);
    }
    out << "</span>";
  }
  if (line.ended) {
    out << '\n';
  }
}

}  // namespace

// A line end shows as a space.
std::string plain_title(std::string_view coded) {
  std::string out;
  for (const Line& line : parse_coded_text(coded)) {
    for (const Run& run : line.runs) {
      out += run.text;
    }
    if (line.ended) {
      out += ' ';
    }
  }
  return out;
}

void write_text(std::ostream& out, std::string_view coded) {
  for (const Line& line : parse_coded_text(coded)) {
    for (const Run& run : line.runs) {
      out << run.text;
    }
    if (line.ended) {
      out << '\n';
    }
  }
}

void write_ansi(std::ostream& out, std::string_view coded,
                const Palette& palette) {
  const std::vector<Line> lines = parse_coded_text(coded);
  for (const Line& line : lines) {
    write_ansi_line(out, line, palette);
  }
  if (!lines.empty() && !lines.back().ended) {
    out << kAnsiReset;
  }
}

void write_html(std::ostream& out, std::string_view coded,
                const Palette& palette, std::string_view title) {
  out << kHtmlStart << html_escaped(safe_utf8(title)) << kHtmlMiddle;
  for (const Line& line : parse_coded_text(coded)) {
    write_html_line(out, line, palette);
  }
  out << kHtmlEnd;
}

void write_form(std::ostream& out, Form form, std::string_view coded,
                const Palette& palette, std::string_view title) {
  switch (form) {
    case Form::kAnsi:
      write_ansi(out, coded, palette);
      return;
    case Form::kHtml:
      write_html(out, coded, palette, title);
      return;
    case Form::kText:
      write_text(out, coded);
      return;
  }
}

}  // namespace render
