#include "main/forms.h"

#include <cstddef>

#include "platform/dos_path.h"

namespace vavuveve {
namespace {

constexpr std::string_view kDefaultReportForm = "bbs";
constexpr std::string_view kDefaultViewForm = "ansi";
constexpr std::string_view kPlainViewForm = "text";

constexpr std::size_t index_of_form(std::string_view name) {
  std::size_t i = 0;
  while (i < kForms.size() && kForms[i].name != name) {
    ++i;
  }
  return i;
}
static_assert(index_of_form(kDefaultReportForm) < kForms.size());
static_assert(index_of_form(kDefaultViewForm) < kForms.size());
static_assert(index_of_form(kPlainViewForm) < kForms.size());

// The items joined as a sentence lists them: "a, b or c".
template <typename Item>
std::string listed(Item item) {
  std::string list;
  for (std::size_t i = 0; i < kForms.size(); ++i) {
    if (i > 0) {
      list += i + 1 == kForms.size() ? " or " : ", ";
    }
    list += item(kForms[i]);
  }
  return list;
}

}  // namespace

const FormRow* form_named(std::string_view name) {
  for (const FormRow& form : kForms) {
    if (platform::equal_ignoring_ascii_case(name, form.name)) {
      return &form;
    }
  }
  return nullptr;
}

const FormRow& default_report_form() {
  return kForms[index_of_form(kDefaultReportForm)];
}

const FormRow& default_view_form(bool colours_wanted) {
  return kForms[index_of_form(colours_wanted ? kDefaultViewForm
                                             : kPlainViewForm)];
}

std::string form_names() {
  return listed([](const FormRow& form) { return std::string(form.name); });
}

std::string form_help() {
  return listed([](const FormRow& form) {
    const bool is_default = form.name == kDefaultReportForm;
    return std::string(form.name) + " (" + std::string(form.help) +
           (is_default ? ", the default)" : ")");
  });
}

}  // namespace vavuveve
