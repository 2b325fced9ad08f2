#include "render/render.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "charset/byte_spelling.h"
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
// characters meet those of the lines above and below. The font is 16 pixels,
// or less on a screen too narrow for 80 columns of it: as an art viewer
// shows a screen, the 80 columns fill the screen's width, with room to
// spare for a font whose characters are up to 0.61 of their height wide
// (DejaVu Sans Mono's are 0.602); a phone's browser is kept from enlarging
// the text again. Only a text wider than 80 columns scrolls sideways.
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
    "  --cell: min(16px, calc((100vw - 16px) / 48.8));\n"
    "  font-family: inherit; font-size: var(--cell);"
    " line-height: var(--cell);\n"
    "  -webkit-text-size-adjust: none; text-size-adjust: none;\n"
    "  white-space: pre; overflow-x: auto; }\n"
    "p, footer { margin: 0; padding: 0 8px 8px; font-size: 12px;"
    " line-height: 16px; }\n";
// Only a page with charts has the rules for them.
constexpr std::string_view kHtmlChartStyle =
    "figure { display: inline-block; vertical-align: top;"
    " margin: 0 8px 8px; }\n"
    "figcaption { font-size: 12px; line-height: 16px; padding-bottom: 4px; }\n"
    "figure table { display: block; max-width: 374px; font-size: 11px; }\n"
    "figure tbody { display: grid; column-gap: 12px;\n"
    "  grid-template-columns: repeat(auto-fill, minmax(var(--entry), 1fr)); }\n"
    "figure tr { display: flex; justify-content: space-between; gap: 1ch; }\n";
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

// What a form puts out, appended to the caller's string. While the text is
// read, in each call of write() and finish(), the string is kept longer than
// what it holds, so that a stretch of text goes in through a pointer after
// one look at the room left, each byte through its table in one pass,
// rather than by the string's appends; at the end of the call the string is
// cut to what was put in. That spares an append for each stretch and a
// second look at its bytes (benchmark case cp437_table). Built with
// VAVUVEVE_PLAIN_CP437_TABLE, everything is appended to the string as it
// comes, the text converted by charset::append_cp437_text_as_utf8().
class FormOutput {
 public:
  explicit FormOutput(std::string& text) : text_(text) {}

  void open() {
    if (kPutDirectly) {
      used_ = text_.size();
    }
  }
  void close() {
    if (kPutDirectly) {
      text_.resize(used_);
    }
  }

  void append(std::string_view bytes) {
    if (!kPutDirectly) {
      text_ += bytes;
      return;
    }
    std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
    used_ += bytes.size();
  }
  void append(char c) { append(std::string_view(&c, 1)); }

  // `cp437` read as CP437, in UTF-8.
  void append_cp437(std::string_view cp437) {
    if (!kPutDirectly) {
      charset::append_cp437_text_as_utf8(text_, cp437);
      return;
    }
    const charset::SpellingTable<4>& table = charset::cp437_utf8_table();
    char* const start = room(cp437.size() * 4);
    char* const end = kAsciiByWords
                          ? charset::spell_ascii_by_words(start, cp437, table)
                          : charset::spell(start, cp437, table);
    used_ += static_cast<std::size_t>(end - start);
  }

  // Each byte of `text` as `table` spells it.
  template <std::size_t N>
  void append_spelled(std::string_view text,
                      const charset::SpellingTable<N>& table) {
    if (!kPutDirectly) {
      charset::append_spelled(text_, text, table);
      return;
    }
    char* const start = room(text.size() * N);
    used_ +=
        static_cast<std::size_t>(charset::spell(start, text, table) - start);
  }

 private:
  static constexpr bool kPutDirectly = !VAVUVEVE_PLAIN_CP437_TABLE;
  // ASCII, CP437's first half, is its own UTF-8: eight bytes of it copied at
  // once spare a look at the table for each (benchmark case ascii_words).
  // Built with VAVUVEVE_PLAIN_ASCII_WORDS, each byte is looked up.
  static constexpr bool kAsciiByWords = !VAVUVEVE_PLAIN_ASCII_WORDS;

  // Where `bytes` more go; the string's length grows by half at least.
  char* room(std::size_t bytes) {
    if (text_.size() - used_ < bytes) {
      text_.resize(std::max(used_ + bytes, text_.size() + text_.size() / 2));
    }
    return text_.data() + used_;
  }

  std::string& text_;
  std::size_t used_ = 0;  // how much of text_ holds the form
};

// A form made from what the coded text's reader finds.
class RenderedForm : public FormWriter, protected CodedTextSink {
 public:
  RenderedForm(const Palette& palette, std::string& out,
               ReadPath path = kProgramReadPath)
      : out_(out), output_(out), reader_(palette, *this, path) {}
  void write(std::string_view coded) final {
    output_.open();
    reader_.read(coded);
    output_.close();
  }
  void finish() final {
    output_.open();
    reader_.finish();
    end_form();
    output_.close();
  }

 protected:
  // What follows the text's last line.
  virtual void end_form() {}

  // What came before the text is appended here, before the first write();
  // the text and what follows it go to output_.
  std::string& out_;
  FormOutput output_;

 private:
  CodedTextReader reader_;
};

// The one form that shows no style.
class TextForm : public RenderedForm {
 public:
  TextForm(const Palette& palette, std::string& out)
      : RenderedForm(palette, out, kProgramStylelessReadPath) {}

 private:
  void add_text(const Style&, std::string_view cp437) override {
    output_.append_cp437(cp437);
  }
  void end_line() override { output_.append('\n'); }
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
        output_.append(ansi_selection(style));
      } else {
        output_.append(compose_ansi_selection(style));
      }
      shown_ = style;
    }
    output_.append_cp437(cp437);
  }

  void end_line() override {
    output_.append(kAnsiReset);
    output_.append('\n');
    shown_.reset();
  }

  // A last line with text and no line end is reset too.
  void end_form() override {
    if (shown_) {
      output_.append(kAnsiReset);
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
        output_.append(span_start(colours));
      } else {
        composed_.clear();
        append_span_start(composed_, colours);
        output_.append(composed_);
      }
      open_ = colours;
    }
    if (kEscapeByTable) {
      output_.append_spelled(cp437, cp437_html_table());
    } else {
      utf8_.clear();
      charset::append_cp437_text_as_utf8(utf8_, cp437);
      composed_.clear();
      append_html_escaped(composed_, utf8_);
      output_.append(composed_);
    }
  }

  void end_line() override {
    close_span();
    output_.append('\n');
  }

  void end_form() override {
    close_span();
    std::string end(kHtmlAfterText);
    for (const Chart& chart : charts_) {
      append_svg_chart(end, chart);
    }
    if (!generated_.empty()) {
      end += "<p>";
      append_html_escaped(end, charset::safe_utf8(generated_));
      end += "</p>\n";
    }
    end += kHtmlEnd;
    output_.append(end);
  }

  void close_span() {
    if (open_) {
      output_.append("</span>");
      open_.reset();
    }
  }

  std::string generated_;
  std::vector<Chart> charts_;
  std::optional<SpanColours> open_;  // the colours of the open span
  // Without the tables: the text being escaped, and a tag or the text
  // escaped.
  std::string utf8_;
  std::string composed_;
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
      output_.append(kEndOfText);
      const SauceRecord record =
          sauce_record({title_, date_, bytes_put_, rows_});
      output_.append(std::string(record.begin(), record.end()));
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
    output_.append(bytes);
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
