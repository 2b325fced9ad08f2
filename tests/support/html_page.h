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
         "<meta name=\"viewport\" content=\"width=device-width, "
         "initial-scale=1\">\n"
         "<title>" +
         std::string(title) +
         "</title>\n"
         "<style>\n"
         "body { margin: 0; background: #000000; color: #AAAAAA;\n"
         "  font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", "
         "Consolas, monospace; }\n"
         "pre { margin: 0; padding: 8px; background: #000000; color: "
         "#AAAAAA;\n"
         "  --cell: min(16px, calc((100vw - 16px) / 48.8));\n"
         "  font-family: inherit; font-size: var(--cell); line-height: "
         "var(--cell);\n"
         "  -webkit-text-size-adjust: none; text-size-adjust: none;\n"
         "  white-space: pre; overflow-x: auto; }\n"
         "p, footer { margin: 0; padding: 0 8px 8px; font-size: 12px; "
         "line-height: 16px; }\n"
         "</style>\n"
         "</head>\n"
         "<body>\n"
         "<pre>\n";
}

// The page after its text, with no line under it. The version is this
// build's (the project's, in CMakeLists.txt).
inline constexpr std::string_view kHtmlPageEnd =
    "</pre>\n"
    "<footer>VAVUveve " VAVUVEVE_VERSION
    "</footer>\n"
    "</body>\n"
    "</html>\n";

// The page after its text, with `generated` (escaped) as the line under it.
inline std::string html_page_end(std::string_view generated) {
  return "</pre>\n"
         "<p>" +
         std::string(generated) +
         "</p>\n"
         "<footer>VAVUveve " VAVUVEVE_VERSION
         "</footer>\n"
         "</body>\n"
         "</html>\n";
}

// The whole page around `pre_text`, the <pre>'s content.
inline std::string html_page(std::string_view title,
                             std::string_view pre_text) {
  return html_page_start(title) + std::string(pre_text) +
         std::string(kHtmlPageEnd);
}

}  // namespace testing_support
