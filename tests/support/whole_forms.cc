#include "support/whole_forms.h"

namespace testing_support {

void write_form(std::ostream& out, render::Form form, std::string_view coded,
                const render::Palette& palette, std::string_view title) {
  render::write_form(out, form, coded, palette, render::titled(title));
}

void write_text(std::ostream& out, std::string_view coded) {
  write_form(out, render::Form::kText, coded, render::kDefaultPalette,
             std::string_view{});
}

void write_ansi(std::ostream& out, std::string_view coded,
                const render::Palette& palette) {
  write_form(out, render::Form::kAnsi, coded, palette, std::string_view{});
}

void write_html(std::ostream& out, std::string_view coded,
                const render::Palette& palette, std::string_view title) {
  write_form(out, render::Form::kHtml, coded, palette, title);
}

void write_ans(std::ostream& out, std::string_view coded,
               const render::Palette& palette, const render::AnsSauce& sauce) {
  render::write_form(out, render::Form::kAns, coded, palette,
                     render::FormSettings{{}, sauce});
}

}  // namespace testing_support
