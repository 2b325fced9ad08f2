#include "main/forms.h"

#include <cstddef>
#include <string>
#include <vector>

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

// The items of the forms `keep` keeps, joined as a sentence lists them:
// "a, b or c".
template <typename Item, typename Keep>
std::string listed(Item item, Keep keep) {
  std::vector<std::string> items;
  for (const FormRow& form : kForms) {
    if (keep(form)) {
      items.push_back(item(form));
    }
  }
  std::string list;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) {
      list += i + 1 == items.size() ? " or " : ", ";
    }
    list += items[i];
  }
  return list;
}

template <typename Item>
std::string listed(Item item) {
  return listed(item, [](const FormRow&) { return true; });
}

std::string name_of(const FormRow& form) {
  return std::string(form.name);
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
  return listed(name_of);
}

bool takes_block_charts(const FormRow& form) {
  const render::Form* coded = std::get_if<render::Form>(&form.writer);
  return coded != nullptr && *coded != render::Form::kHtml;
}

std::string chart_form_names() {
  return listed(name_of, takes_block_charts);
}

std::string form_help() {
  return listed([](const FormRow& form) {
    const bool is_default = form.name == kDefaultReportForm;
    return std::string(form.name) + " (" + std::string(form.help) +
           (is_default ? ", the default)" : ")");
  });
}

}  // namespace vavuveve
