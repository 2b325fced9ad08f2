// Colour-coded text, whatever a file holds, in every form: the whole text in
// one piece, cut where the input says and cut into single bytes must give the
// same bytes. Across the forms, the ANSI form without its colour sequences
// and the page's text without its tags are the text form, and the bbs form is
// the text itself. The input's layout is in coded_text_input.h.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "coded_text_input.h"
#include "fuzz_support.h"
#include "render/palette.h"
#include "render/render.h"

namespace {

using fuzz_support::require;

constexpr std::string_view kTitle = "fuzz";
constexpr std::string_view kPageEnd = "</pre>\n</body>\n</html>\n";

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
  render::write_form(out, form, input.text, input.palette, kTitle);
  return out.str();
}

std::string in_pieces(render::Form form, const Input& input,
                      const std::vector<std::size_t>& cuts) {
  std::string out;
  const std::unique_ptr<render::FormWriter> writer =
      render::form_writer(form, input.palette, kTitle, out);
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

// The length of the colour sequence or reset that `text` starts with, or 0.
std::size_t sgr_length(std::string_view text) {
  constexpr std::string_view kReset = "\x1b[0m";
  constexpr std::string_view kColour = "\x1b[0;40;";
  if (starts_with(text, kReset)) {
    return kReset.size();
  }
  const std::size_t end = kColour.size() + 2;
  if (starts_with(text, kColour) && text.size() > end && text[end] == 'm') {
    return end + 1;
  }
  return 0;
}

// The ANSI form without its sequences; every ESC in it must start one.
std::string without_sequences(std::string_view ansi) {
  std::string text;
  while (!ansi.empty()) {
    if (ansi[0] == '\x1b') {
      const std::size_t length = sgr_length(ansi);
      require(length > 0, "every ESC of the ANSI form starts a colour");
      ansi.remove_prefix(length);
    } else {
      text += ansi[0];
      ansi.remove_prefix(1);
    }
  }
  return text;
}

// The length of the span tag that `page` starts with, or 0.
std::size_t span_tag_length(std::string_view page) {
  constexpr std::string_view kSpanStart = "<span style=\"color:#";
  constexpr std::string_view kSpanEnd = "</span>";
  if (starts_with(page, kSpanEnd)) {
    return kSpanEnd.size();
  }
  const std::size_t end = kSpanStart.size() + 6;  // #RRGGBB
  if (starts_with(page, kSpanStart) && page.substr(end, 2) == "\">") {
    return end + 2;
  }
  return 0;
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

// Only line ends stand for control bytes, one for each LF of the text.
void check_text_form(std::string_view text_form, std::string_view coded) {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::optional<Input> input = decode(data, size);
  if (!input) {
    return 0;
  }
  const std::vector<std::size_t> bytes = every_byte(input->text.size());
  for (const render::Form form : {render::Form::kBbs, render::Form::kAnsi,
                                  render::Form::kHtml, render::Form::kText}) {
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
  require(without_sequences(whole(render::Form::kAnsi, *input)) == text,
          "the ANSI form is the text form and its colours");
  require(page_text(whole(render::Form::kHtml, *input)) == text,
          "the page's text is the text form");
  return 0;
}
