// The web page that the html form puts around its text, spelt out here
// rather than taken from the program, so that a changed page fails the tests.
#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// The page up to its text: everything to the <pre> and its newline.
inline std::string html_page_start(std::string_view title) {
  return "<!DOCTYPE html>\n"
         "<html lang=\"en\">\n"
         "<head>\n"
         "<meta charset=\"utf-8\">\n"
         "<title>" +
         std::string(title) +
         "</title>\n"
         "<style>\n"
         "body { margin: 0; background: #000000; }\n"
         "pre { margin: 0; padding: 8px; background: #000000; color: "
         "#AAAAAA;\n"
         "  font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", "
         "Consolas, monospace;\n"
         "  font-size: 16px; line-height: 20px; }\n"
         "</style>\n"
         "</head>\n"
         "<body>\n"
         "<pre>\n";
}

// The page after its text.
inline constexpr std::string_view kHtmlPageEnd =
    "</pre>\n"
    "</body>\n"
    "</html>\n";

// The whole page around `pre_text`, the <pre>'s content.
inline std::string html_page(std::string_view title,
                             std::string_view pre_text) {
  return html_page_start(title) + std::string(pre_text) +
         std::string(kHtmlPageEnd);
}

}  // namespace testing_support
