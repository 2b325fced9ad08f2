#include "render/render.h"

#include <algorithm>
#include <optional>
#include <string>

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

// Appends `text` (UTF-8) with the characters that HTML gives a meaning
// escaped.
void append_html_escaped(std::string& out, std::string_view text) {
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
}

// The board's own bytes, passed on as they come.
class BbsForm : public FormWriter {
 public:
  explicit BbsForm(std::string& out) : out_(out) {}
  void write(std::string_view coded) override { out_ += coded; }
  void finish() override {}

 private:
  std::string& out_;
};

// A form made from what the coded text's reader finds.
class RenderedForm : public FormWriter, protected CodedTextSink {
 public:
  explicit RenderedForm(std::string& out) : out_(out) {}
  void write(std::string_view coded) final { reader_.read(coded); }

 protected:
  std::string& out_;

 private:
  CodedTextReader reader_{*this};
};

class TextForm : public RenderedForm {
 public:
  using RenderedForm::RenderedForm;
  void finish() override {}

 private:
  void add_text(int, std::string_view utf8) override { out_ += utf8; }
  void end_line() override { out_ += '\n'; }
};

// The colour is selected as a line's first text comes and again where it
// changes, so that a code that no text follows puts out nothing.
class AnsiForm : public RenderedForm {
 public:
  AnsiForm(const Palette& palette, std::string& out)
      : RenderedForm(out), palette_(palette) {}

  // A last line with text and no line end is reset too.
  void finish() override {
    if (shown_) {
      out_ += kAnsiReset;
    }
  }

 private:
  void add_text(int digit, std::string_view utf8) override {
    const PcColour colour = colour_of_digit(palette_, digit);
    if (shown_ != colour) {
      out_ += "\x1b[0;40;";
      out_ += std::to_string(sgr_foreground(colour));
      out_ += 'm';
      shown_ = colour;
    }
    out_ += utf8;
  }

  void end_line() override {
    out_ += kAnsiReset;
    out_ += '\n';
    shown_.reset();
  }

  const Palette& palette_;
  std::optional<PcColour> shown_;  // on the current line
};

// One span for each stretch of text whose digits show in the same colour,
// closed at the line's end.
class HtmlForm : public RenderedForm {
 public:
  HtmlForm(const Palette& palette, std::string_view title, std::string& out)
      : RenderedForm(out), palette_(palette) {
    out_ += kHtmlStart;
    append_html_escaped(out_, safe_utf8(title));
    out_ += kHtmlMiddle;
  }

  void finish() override {
    close_span();
    out_ += kHtmlEnd;
  }

 private:
  void add_text(int digit, std::string_view utf8) override {
    const PcColour colour = colour_of_digit(palette_, digit);
    if (open_ != colour) {
      close_span();
      out_ += "<span style=\"color:";
      out_ += html_rgb(colour);
      out_ += "\">";
      open_ = colour;
    }
    append_html_escaped(out_, utf8);
  }

  void end_line() override {
    close_span();
    out_ += '\n';
  }

  void close_span() {
    if (open_) {
      out_ += "</span>";
      open_.reset();
    }
  }

  const Palette& palette_;
  std::optional<PcColour> open_;  // the colour of the open span
};

// The whole of `coded` in `form`.
std::string whole_form(Form form, std::string_view coded,
                       const Palette& palette, std::string_view title) {
  std::string text;
  const std::unique_ptr<FormWriter> writer =
      form_writer(form, palette, title, text);
  writer->write(coded);
  writer->finish();
  return text;
}

}  // namespace

std::unique_ptr<FormWriter> form_writer(Form form, const Palette& palette,
                                        std::string_view title,
                                        std::string& out) {
  switch (form) {
    case Form::kBbs:
      return std::make_unique<BbsForm>(out);
    case Form::kAnsi:
      return std::make_unique<AnsiForm>(palette, out);
    case Form::kHtml:
      return std::make_unique<HtmlForm>(palette, title, out);
    case Form::kText:
      break;
  }
  return std::make_unique<TextForm>(out);
}

void write_form(std::ostream& out, Form form, std::string_view coded,
                const Palette& palette, std::string_view title) {
  out << whole_form(form, coded, palette, title);
}

void write_text(std::ostream& out, std::string_view coded) {
  write_form(out, Form::kText, coded, kDefaultPalette, {});
}

void write_ansi(std::ostream& out, std::string_view coded,
                const Palette& palette) {
  write_form(out, Form::kAnsi, coded, palette, {});
}

void write_html(std::ostream& out, std::string_view coded,
                const Palette& palette, std::string_view title) {
  write_form(out, Form::kHtml, coded, palette, title);
}

// The text form with each line end shown as a space: no other byte of that
// form is LF, not even inside a character's UTF-8.
std::string plain_title(std::string_view coded) {
  std::string title = whole_form(Form::kText, coded, kDefaultPalette, {});
  std::replace(title.begin(), title.end(), '\n', ' ');
  return title;
}

}  // namespace render
