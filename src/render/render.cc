#include "render/render.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "charset/cp437.h"
#include "charset/utf8.h"
#include "render/chart.h"
#include "render/coded_text.h"
#include "render/html_escape.h"
#include "render/sauce.h"
#include "render/style_sequences.h"

namespace render {
namespace {

constexpr std::string_view kAnsiReset = "\x1b[0m";

// Built with VAVUVEVE_PLAIN_SGR_TABLE, the ansi form composes each of its
// sequences afresh; with VAVUVEVE_PLAIN_HTML_TABLE, the page composes each
// span's start tag afresh and converts its text into UTF-8 and then escapes
// that (see append_cp437_html_escaped).
constexpr bool kSelectFromTable = !VAVUVEVE_PLAIN_SGR_TABLE;
constexpr bool kEscapeByTable = !VAVUVEVE_PLAIN_HTML_TABLE;

// Everything before the title, and from the title to the text. The page
// needs no file, font or script beyond itself: the fonts named are the
// usual local monospace ones, and "monospace" stands in when none is there.
// A line is exactly as tall as the font's size, so that block and box
// characters meet those of the lines above and below; a text wider than the
// screen scrolls sideways rather than wrap.
constexpr std::string_view kHtmlStart =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, "
    "initial-scale=1\">\n"
    "<title>";
// The newline after <pre> is one the HTML parser drops, so that a first
// line that is empty is kept.
constexpr std::string_view kHtmlMiddle =
    "</title>\n"
    "<style>\n"
    "body { margin: 0; background: #000000; color: #AAAAAA;\n"
    "  font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", Consolas,"
    " monospace; }\n"
    "pre { margin: 0; padding: 8px; background: #000000; color: #AAAAAA;\n"
    "  font-family: inherit; font-size: 16px; line-height: 16px;\n"
    "  white-space: pre; overflow-x: auto; }\n"
    "p, footer { margin: 0; padding: 0 8px 8px; font-size: 12px;"
    " line-height: 16px; }\n";
// Only a page with charts has the rules for them.
constexpr std::string_view kHtmlChartStyle =
    "figure { display: inline-block; vertical-align: top;"
    " margin: 0 8px 8px; }\n"
    "figcaption { font-size: 12px; line-height: 16px; padding-bottom: 4px; }\n";
constexpr std::string_view kHtmlBodyStart =
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "<pre>\n";
constexpr std::string_view kHtmlAfterText = "</pre>\n";
constexpr std::string_view kHtmlEnd = "<footer>VAVUveve " VAVUVEVE_VERSION
                                      "</footer>\n"
                                      "</body>\n"
                                      "</html>\n";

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
  RenderedForm(const Palette& palette, std::string& out)
      : out_(out), reader_(palette, *this) {}
  void write(std::string_view coded) final { reader_.read(coded); }
  void finish() final {
    reader_.finish();
    end_form();
  }

 protected:
  // What follows the text's last line.
  virtual void end_form() {}

  std::string& out_;

 private:
  CodedTextReader reader_;
};

class TextForm : public RenderedForm {
 public:
  using RenderedForm::RenderedForm;

 private:
  void add_text(const Style&, std::string_view cp437) override {
    charset::append_cp437_text_as_utf8(out_, cp437);
  }
  void end_line() override { out_ += '\n'; }
};

// The style is selected as a line's first text comes and again where it
// changes, so that a code that no text follows puts out nothing.
class AnsiForm : public RenderedForm {
 public:
  using RenderedForm::RenderedForm;

 private:
  void add_text(const Style& style, std::string_view cp437) override {
    if (shown_ != style) {
      if (kSelectFromTable) {
        out_ += ansi_selection(style);
      } else {
        out_ += compose_ansi_selection(style);
      }
      shown_ = style;
    }
    charset::append_cp437_text_as_utf8(out_, cp437);
  }

  void end_line() override {
    out_ += kAnsiReset;
    out_ += '\n';
    shown_.reset();
  }

  // A last line with text and no line end is reset too.
  void end_form() override {
    if (shown_) {
      out_ += kAnsiReset;
    }
  }

  std::optional<Style> shown_;  // on the current line
};

// One span for each stretch of text in the same colours, closed at the
// line's end; the background is named only where it is not the page's
// black.
class HtmlForm : public RenderedForm {
 public:
  HtmlForm(const Palette& palette, const PageFrame& frame,
           std::vector<Chart> charts, std::string& out)
      : RenderedForm(palette, out),
        generated_(frame.generated),
        charts_(std::move(charts)) {
    out_ += kHtmlStart;
    append_html_escaped(out_, charset::safe_utf8(frame.title));
    out_ += kHtmlMiddle;
    if (!charts_.empty()) {
      out_ += kHtmlChartStyle;
    }
    out_ += kHtmlBodyStart;
  }

 private:
  void add_text(const Style& style, std::string_view cp437) override {
    const SpanColours colours{style.foreground, style.background};
    if (open_ != colours) {
      close_span();
      if (kEscapeByTable) {
        out_ += span_start(colours);
      } else {
        out_ += compose_span_start(colours);
      }
      open_ = colours;
    }
    if (kEscapeByTable) {
      append_cp437_html_escaped(out_, cp437);
    } else {
      utf8_.clear();
      charset::append_cp437_text_as_utf8(utf8_, cp437);
      append_html_escaped(out_, utf8_);
    }
  }

  void end_line() override {
    close_span();
    out_ += '\n';
  }

  void end_form() override {
    close_span();
    out_ += kHtmlAfterText;
    for (const Chart& chart : charts_) {
      append_svg_chart(out_, chart);
    }
    if (!generated_.empty()) {
      out_ += "<p>";
      append_html_escaped(out_, charset::safe_utf8(generated_));
      out_ += "</p>\n";
    }
    out_ += kHtmlEnd;
  }

  void close_span() {
    if (open_) {
      out_ += "</span>";
      open_.reset();
    }
  }

  std::string generated_;
  std::vector<Chart> charts_;
  std::optional<SpanColours> open_;  // the colours of the open span
  std::string utf8_;                 // the text being escaped
};

constexpr std::size_t kAnsColumns = 80;
constexpr std::string_view kAnsLineEnd = "\r\n";

// ANSI art in rows of 80 columns at most, with its SAUCE record at the end.
class AnsForm : public RenderedForm {
 public:
  AnsForm(const Palette& palette, const AnsSauce& sauce, std::string& out)
      : RenderedForm(palette, out),
        add_sauce_(sauce.add),
        title_(sauce.title),
        date_(sauce.date) {}

 private:
  void add_text(const Style& style, std::string_view cp437) override {
    while (!cp437.empty()) {
      if (column_ == kAnsColumns) {
        // The viewer has gone on to the next row: the style stays.
        ++rows_;
        column_ = 0;
      }
      const std::size_t length = std::min(cp437.size(), kAnsColumns - column_);
      select(style);
      put(cp437.substr(0, length));
      column_ += length;
      cp437.remove_prefix(length);
    }
  }

  void end_line() override {
    reset();
    if (column_ < kAnsColumns) {
      put(kAnsLineEnd);
    }
    ++rows_;
    column_ = 0;
  }

  void end_form() override {
    reset();
    if (column_ > 0) {
      ++rows_;
    }
    if (add_sauce_) {
      out_ += kEndOfText;
      const SauceRecord record =
          sauce_record({title_, date_, bytes_put_, rows_});
      out_.append(record.begin(), record.end());
    }
  }

  void select(const Style& style) {
    if (shown_ == style) {
      return;
    }
    std::string sequence = "\x1b[0;";
    if (is_bright(style.foreground)) {
      sequence += "1;";
    }
    if (style.blink) {
      sequence += "5;";
    }
    sequence += std::to_string(30 + ansi_hue(style.foreground));
    sequence += ';';
    sequence += std::to_string(40 + ansi_hue(style.background));
    sequence += 'm';
    put(sequence);
    shown_ = style;
  }

  void reset() {
    if (shown_) {
      put(kAnsiReset);
      shown_.reset();
    }
  }

  void put(std::string_view bytes) {
    out_ += bytes;
    bytes_put_ += bytes.size();
  }

  bool add_sauce_;
  std::string title_;
  std::string date_;
  std::optional<Style> shown_;  // since the last reset
  std::size_t column_ = 0;      // of the row; 80 once it is full
  std::uint64_t rows_ = 0;      // ended
  std::uint64_t bytes_put_ = 0;
};

// The whole of `coded` in `form`.
std::string whole_form(Form form, std::string_view coded,
                       const Palette& palette, FormSettings settings) {
  std::string title;
  if (form == Form::kHtml) {
    const std::optional<FoundSauce> sauce = find_sauce(coded);
    if (sauce && !sauce->title.empty()) {
      title = sauce->title;
      settings.page.title = title;
    }
  }
  std::string text;
  const std::unique_ptr<FormWriter> writer =
      form_writer(form, palette, settings, text);
  writer->write(coded);
  writer->finish();
  return text;
}

}  // namespace

FormSettings titled(std::string_view title) {
  return {{title, {}}, {true, title, {}}};
}

std::unique_ptr<FormWriter> form_writer(Form form, const Palette& palette,
                                        const FormSettings& settings,
                                        std::string& out) {
  switch (form) {
    case Form::kBbs:
      return std::make_unique<BbsForm>(out);
    case Form::kAnsi:
      return std::make_unique<AnsiForm>(palette, out);
    case Form::kHtml:
      return std::make_unique<HtmlForm>(palette, settings.page, settings.charts,
                                        out);
    case Form::kAns:
      return std::make_unique<AnsForm>(palette, settings.sauce, out);
    case Form::kText:
      break;
  }
  return std::make_unique<TextForm>(palette, out);
}

std::unique_ptr<FormWriter> form_writer(Form form, const Palette& palette,
                                        std::string_view title,
                                        std::string& out) {
  return form_writer(form, palette, titled(title), out);
}

void write_form(std::ostream& out, Form form, std::string_view coded,
                const Palette& palette, const FormSettings& settings) {
  out << whole_form(form, coded, palette, settings);
}

// The text form with each line end shown as a space: no other byte of that
// form is LF, not even inside a character's UTF-8.
std::string plain_title(std::string_view coded) {
  std::string title = whole_form(Form::kText, coded, kDefaultPalette, {});
  std::replace(title.begin(), title.end(), '\n', ' ');
  return title;
}

}  // namespace render
