// The forms of a whole coded text written to a stream, as the tests read
// them: each is render::write_form() of one form (see render.h for what each
// form holds), with the title as the page's and the SAUCE record's.
#pragma once

#include <ostream>
#include <string_view>

#include "render/palette.h"
#include "render/render.h"

namespace testing_support {

void write_form(std::ostream& out, render::Form form, std::string_view coded,
                const render::Palette& palette, std::string_view title);

// The text form, in the default palette.
void write_text(std::ostream& out, std::string_view coded);

void write_ansi(std::ostream& out, std::string_view coded,
                const render::Palette& palette);

void write_html(std::ostream& out, std::string_view coded,
                const render::Palette& palette, std::string_view title);

void write_ans(std::ostream& out, std::string_view coded,
               const render::Palette& palette, const render::AnsSauce& sauce);

}  // namespace testing_support
