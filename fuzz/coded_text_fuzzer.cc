// A board file, whatever it holds (colour codes, escape sequences, SAUCE
// records), in every form: the whole text in one piece, cut where the input
// says and cut into single bytes must give the same bytes. Across the forms,
// the ANSI form without its colour sequences, the page's text without its
// tags and the ans form without its sequences, line ends and SAUCE record
// are the text form, and the bbs form is the text itself. The ans form keeps
// to its bytes, rows and record. The input's layout is in
// coded_text_input.h. The reader's tight loop must find what its plain path
// finds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bbsfiles/byte_order.h"
#include "charset/cp437.h"
#include "coded_text_input.h"
#include "fuzz_support.h"
#include "render/coded_text.h"
#include "render/colour_state.h"
#include "render/palette.h"
#include "render/render.h"
#include "render/sauce.h"

namespace {

using fuzz_support::require;

constexpr std::string_view kTitle = "fuzz";
constexpr std::string_view kPageEnd =
    "</pre>\n<footer>VAVUveve " VAVUVEVE_VERSION
    "</footer>\n</body>\n</html>\n";

struct Input {
  render::Palette palette;
  std::vector<std::size_t> cuts;  // ascending offsets into the text
  std::string_view text;
};

std::optional<Input> decode(const std::uint8_t* data, std::size_t size) {
  if (size < coded_text_input::kHeaderBytes) {
    return std::nullopt;
  }
  Input input;
  for (std::size_t digit = 0; digit < coded_text_input::kPaletteBytes;
       ++digit) {
    input.palette[digit] = static_cast<render::PcColour>(
        data[digit] & coded_text_input::kColourMask);
  }
  std::size_t at = coded_text_input::kPaletteBytes;
  const std::size_t cut_count = data[at++] & coded_text_input::kCutCountMask;
  std::vector<std::size_t> lengths;
  for (std::size_t i = 0; i < cut_count && at < size; ++i) {
    lengths.push_back(std::size_t{data[at++]} + 1);
  }
  input.text =
      std::string_view(reinterpret_cast<const char*>(data) + at, size - at);
  std::size_t cut = 0;
  for (const std::size_t length : lengths) {
    cut += length;
    if (cut >= input.text.size()) {
      break;
    }
    input.cuts.push_back(cut);
  }
  return input;
}

std::string whole(render::Form form, const Input& input) {
  std::ostringstream out;
  render::write_form(out, form, input.text, input.palette,
                     render::titled(kTitle));
  return out.str();
}

std::string in_pieces(render::Form form, const Input& input,
                      const std::vector<std::size_t>& cuts) {
  // As a caller that reads the file's end first, the page's title is that
  // of the text's SAUCE record, as the whole text's writer finds it.
  const std::optional<render::FoundSauce> sauce =
      render::find_sauce(input.text);
  const std::string title =
      sauce && !sauce->title.empty() ? sauce->title : std::string(kTitle);
  render::FormSettings settings = render::titled(kTitle);
  settings.page.title = title;
  std::string out;
  const std::unique_ptr<render::FormWriter> writer =
      render::form_writer(form, input.palette, settings, out);
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    writer->write(input.text.substr(from, cut - from));
    from = cut;
  }
  writer->write(input.text.substr(from));
  writer->finish();
  return out;
}

std::vector<std::size_t> every_byte(std::size_t size) {
  std::vector<std::size_t> cuts;
  for (std::size_t i = 1; i < size; ++i) {
    cuts.push_back(i);
  }
  return cuts;
}

bool starts_with(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The parameters of the SGR sequence that `text` starts with, and its
// length; a length of 0 when it starts with none.
struct Sgr {
  std::size_t length = 0;
  std::vector<int> parameters;
};

Sgr sgr_at(std::string_view text) {
  Sgr sgr;
  if (!starts_with(text, "\x1b[")) {
    return sgr;
  }
  std::size_t at = 2;
  int number = 0;
  while (at < text.size() && (is_digit(text[at]) || text[at] == ';')) {
    if (text[at] == ';') {
      sgr.parameters.push_back(number);
      number = 0;
    } else {
      number = std::min(number * 10 + (text[at] - '0'), 1000);
    }
    ++at;
  }
  if (at < text.size() && text[at] == 'm') {
    sgr.parameters.push_back(number);
    sgr.length = at + 1;
  }
  return sgr;
}

bool in_range(int value, int first, int last) {
  return value >= first && value <= last;
}

bool ansi_form_parameter(int p) {
  return p == 0 || p == 5 || in_range(p, 30, 37) || in_range(p, 40, 47) ||
         in_range(p, 90, 97) || in_range(p, 100, 107);
}

bool ans_form_parameter(int p) {
  return p == 0 || p == 1 || p == 5 || in_range(p, 30, 37) ||
         in_range(p, 40, 47);
}

// `form` without its SGR sequences; every ESC in it must start one, each of
// whose parameters `allowed` takes.
std::string without_sequences(std::string_view form, bool (*allowed)(int)) {
  std::string text;
  while (!form.empty()) {
    if (form[0] == '\x1b') {
      const Sgr sgr = sgr_at(form);
      require(sgr.length > 0, "every ESC of the form starts a colour");
      for (const int p : sgr.parameters) {
        require(allowed(p), "the form's SGR takes only its own parameters");
      }
      form.remove_prefix(sgr.length);
    } else {
      text += form[0];
      form.remove_prefix(1);
    }
  }
  return text;
}

// The length of the span tag that `page` starts with, or 0.
std::size_t span_tag_length(std::string_view page) {
  constexpr std::string_view kSpanStart = "<span style=\"color:#";
  constexpr std::string_view kBackground = ";background:#";
  constexpr std::string_view kSpanEnd = "</span>";
  if (starts_with(page, kSpanEnd)) {
    return kSpanEnd.size();
  }
  if (!starts_with(page, kSpanStart)) {
    return 0;
  }
  std::size_t end = kSpanStart.size() + 6;  // RRGGBB
  if (page.substr(end, kBackground.size()) == kBackground) {
    end += kBackground.size() + 6;
  }
  return page.substr(end, 2) == "\">" ? end + 2 : 0;
}

struct Entity {
  std::string_view name;
  char character;
};
constexpr Entity kEntities[] = {{"&amp;", '&'},
                                {"&lt;", '<'},
                                {"&gt;", '>'},
                                {"&quot;", '"'},
                                {"&#39;", '\''}};

// The entity that `page` starts with, or null.
const Entity* entity_at(std::string_view page) {
  for (const Entity& entity : kEntities) {
    if (starts_with(page, entity.name)) {
      return &entity;
    }
  }
  return nullptr;
}

// The text of the page's <pre>, its tags dropped and its entities read.
std::string page_text(std::string_view page) {
  constexpr std::string_view kPre = "<pre>\n";
  const std::size_t pre = page.find(kPre);
  require(pre != std::string_view::npos, "the page has its <pre>");
  require(page.size() >= kPageEnd.size() &&
              page.substr(page.size() - kPageEnd.size()) == kPageEnd,
          "the page ends with its end");
  std::string_view body = page.substr(pre + kPre.size());
  body.remove_suffix(kPageEnd.size());
  std::string text;
  while (!body.empty()) {
    if (body[0] == '<') {
      const std::size_t length = span_tag_length(body);
      require(length > 0, "every < of the page's text starts a span's tag");
      body.remove_prefix(length);
    } else if (body[0] == '&') {
      const Entity* entity = entity_at(body);
      require(entity != nullptr, "every & of the page's text is an entity");
      text += entity->character;
      body.remove_prefix(entity->name.size());
    } else {
      require(body[0] != '>' && body[0] != '"' && body[0] != '\'',
              "the page's text is escaped");
      text += body[0];
      body.remove_prefix(1);
    }
  }
  return text;
}

// Only line ends stand for control bytes, one for each LF of the text before
// its SAUCE record, if it ends with one.
void check_text_form(std::string_view text_form, std::string_view coded) {
  if (const std::optional<render::FoundSauce> sauce =
          render::find_sauce(coded)) {
    coded = coded.substr(0, sauce->start);
  }
  std::size_t line_ends = 0;
  for (const char c : text_form) {
    const auto byte = static_cast<unsigned char>(c);
    require(byte >= 0x20 || c == '\n', "no control byte in the text form");
    require(byte != 0x7F, "no DEL in the text form");
    line_ends += c == '\n';
  }
  std::size_t lfs = 0;
  for (const char c : coded) {
    lfs += c == '\n';
  }
  require(line_ends == lfs, "each LF is one line end");
}

// The ans form: its text, then a 0x1A and the SAUCE record of that text's
// size and rows, counted as a PC shows them (after a row's 80th column the
// next row starts at once). The text holds no control byte but those of its
// SGR sequences and CR LF line ends, and without its sequences and line
// ends it is the text form's characters in CP437.
void check_ans_form(std::string_view ans, std::string_view text_form) {
  require(ans.size() >= 1 + render::kSauceRecordSize, "ans has its record");
  const std::string_view record =
      ans.substr(ans.size() - render::kSauceRecordSize);
  const std::string_view body =
      ans.substr(0, ans.size() - render::kSauceRecordSize - 1);
  require(ans[body.size()] == render::kEndOfText, "the record's 0x1A");
  const std::string plain = without_sequences(body, ans_form_parameter);
  std::string characters;
  std::size_t column = 0;
  std::size_t rows = 0;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    const auto byte = static_cast<unsigned char>(plain[i]);
    if (plain[i] == '\r') {
      require(i + 1 < plain.size() && plain[i + 1] == '\n', "CR LF");
      ++rows;
      column = 0;
      ++i;
      continue;
    }
    require(byte >= 0x20 && byte != 0x7F, "no other control byte in ans");
    characters += plain[i];
    if (++column == 80) {
      ++rows;
      column = 0;
    }
  }
  rows += column > 0 ? 1 : 0;
  std::string text_characters;
  for (const char c : text_form) {
    if (c != '\n') {
      text_characters += c;
    }
  }
  require(charset::cp437_to_utf8(characters) == text_characters,
          "the ans form's characters are the text form's");
  const auto* fields = reinterpret_cast<const unsigned char*>(record.data());
  require(record.substr(0, 7) == "SAUCE00", "the record's id");
  require(bbsfiles::load_u32le(fields + render::kSauceFileSizeOffset) ==
              body.size(),
          "the record's size is the text's");
  require(bbsfiles::load_u16le(fields + render::kSauceTInfo2Offset) ==
              std::min<std::size_t>(rows, 0xFFFF),
          "the record's rows are the text's");
}

// What the reader finds, written down: "{style}" where the style changes
// (unless the style is left out), the text's bytes and "\n" for each line
// end. Where a stretch of text ends and the next begins is not written: it
// depends on how the text was cut.
class Found : public render::CodedTextSink {
 public:
  explicit Found(bool with_style) : with_style_(with_style) {}
  void add_text(const render::Style& style, std::string_view cp437) override {
    if (with_style_ && (!style_ || *style_ != style)) {
      text += "{" + std::to_string(static_cast<int>(style.foreground)) + "," +
              std::to_string(static_cast<int>(style.background)) + "," +
              (style.blink ? "1" : "0") + "}";
      style_ = style;
    }
    text += cp437;
  }
  void end_line() override { text += "\n"; }

  std::string text;

 private:
  bool with_style_;
  std::optional<render::Style> style_;
};

std::string found_by(render::ReadPath path, const Input& input,
                     bool with_style = true) {
  Found found(with_style);
  render::CodedTextReader reader(input.palette, found, path);
  std::size_t from = 0;
  for (const std::size_t cut : input.cuts) {
    reader.read(input.text.substr(from, cut - from));
    from = cut;
  }
  reader.read(input.text.substr(from));
  reader.finish();
  return found.text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::optional<Input> input = decode(data, size);
  if (!input) {
    return 0;
  }
  require(found_by(render::ReadPath::kTightLoop, *input) ==
              found_by(render::ReadPath::kPlain, *input),
          "the reader's tight loop finds what its plain path finds");
  require(found_by(render::ReadPath::kTightLoopStyleless, *input, false) ==
              found_by(render::ReadPath::kPlain, *input, false),
          "the reader's styleless path finds the text its plain path finds");
  const std::vector<std::size_t> bytes = every_byte(input->text.size());
  for (const render::Form form :
       {render::Form::kBbs, render::Form::kAnsi, render::Form::kHtml,
        render::Form::kText, render::Form::kAns}) {
    const std::string expected = whole(form, *input);
    require(in_pieces(form, *input, input->cuts) == expected,
            "the form does not depend on where the text is cut");
    require(in_pieces(form, *input, bytes) == expected,
            "the form of single bytes is the whole text's");
  }
  const std::string text = whole(render::Form::kText, *input);
  check_text_form(text, input->text);
  require(whole(render::Form::kBbs, *input) == input->text,
          "the bbs form is the text itself");
  require(without_sequences(whole(render::Form::kAnsi, *input),
                            ansi_form_parameter) == text,
          "the ANSI form is the text form and its colours");
  require(page_text(whole(render::Form::kHtml, *input)) == text,
          "the page's text is the text form");
  check_ans_form(whole(render::Form::kAns, *input), text);
  return 0;
}
