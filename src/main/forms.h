// The forms a report (or, with --view, standard output) can take, one row
// each: the name --format takes, the writer, and what the bytes are for a
// console that shows them.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <variant>

#include "platform/platform.h"
#include "render/render.h"
#include "report/figures.h"

namespace vavuveve {

struct FormRow {
  // As --format names it, in any letter case.
  std::string_view name;
  // The writer of the colour-coded text, or of the figures themselves
  // (json, prom, csv), which --view cannot show.
  std::variant<render::Form, report::Figures> writer;
  // What the bytes stand for on a console: CP437 or UTF-8, colours or not.
  platform::OutputText on_console;
  // What the form holds, for the help.
  std::string_view help;
};

inline constexpr std::array<FormRow, 8> kForms = {{
    {"bbs", render::Form::kBbs, platform::OutputText::kCp437,
     "the board's colour codes"},
    {"ansi", render::Form::kAnsi, platform::OutputText::kUtf8WithColours,
     "a terminal's colours"},
    {"html", render::Form::kHtml, platform::OutputText::kUtf8, "a web page"},
    {"text", render::Form::kText, platform::OutputText::kUtf8, "no colours"},
    {"ans", render::Form::kAns, platform::OutputText::kCp437,
     "ANSI art for boards and art viewers"},
    {"json", report::Figures::kJson, platform::OutputText::kUtf8,
     "the figures"},
    {"prom", report::Figures::kProm, platform::OutputText::kUtf8,
     "the figures for Prometheus's node exporter"},
    {"csv", report::Figures::kCsv, platform::OutputText::kUtf8,
     "the history as a spreadsheet"},
}};

// The row named so, whatever its letter case; null when none is.
const FormRow* form_named(std::string_view name);

// The form of a report when --format names none: the board's own.
const FormRow& default_report_form();

// The form --view shows when --format names none: a terminal's colours, or
// plain text where colours are not wanted (NO_COLOR).
const FormRow& default_view_form(bool colours_wanted);

// "bbs, ansi, html, text, ans, json or prom".
std::string form_names();

// Whether --charts can end the form with the board at a glance as block
// bars: a colour-coded form, but not the page, which draws its charts
// always.
bool takes_block_charts(const FormRow& form);

// The forms that can take block bars, as form_names() lists them: "bbs,
// ansi, text or ans".
std::string chart_form_names();

// The help's list: "bbs (the board's colour codes, the default), ansi (...)
// ... or prom (the figures for Prometheus's node exporter)".
std::string form_help();

}  // namespace vavuveve
