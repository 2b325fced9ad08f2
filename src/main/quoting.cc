#include "main/quoting.h"

#include <cstddef>

#include "charset/utf8.h"

namespace vavuveve {
namespace {

// The first character of `text` (not empty): a valid UTF-8 sequence, or the
// one byte that starts none.
struct Character {
  std::size_t length;
  bool valid;    // false: a stray byte
  bool control;  // C0, DEL or C1
  bool printable() const { return valid && !control; }
};

Character first_character(std::string_view text) {
  const charset::Utf8Sequence sequence = charset::utf8_sequence_at(text);
  if (sequence.length == 0) {
    return {1, false, false};
  }
  return {sequence.length, true, charset::is_control(sequence.code_point)};
}

bool is_ascii_alphanumeric(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z');
}

// Whether the printable character `c` at `position` of `name` asks for
// quotes: a shell would take it for syntax there, or, for a colon, a reader
// of "program: name: reason" for the end of the name.
bool is_shell_special(char c, std::size_t position, std::string_view name) {
  if (is_ascii_alphanumeric(c) ||
      std::string_view("%+,-./@]_").find(c) != std::string_view::npos) {
    return false;
  }
  if (c == '#' || c == '~') {
    return position == 0;  // a comment, a home folder
  }
  if (c == '{' || c == '}') {
    return name.size() == 1;  // a brace group's word
  }
  return static_cast<unsigned char>(c) < 0x80;  // UTF-8 text is no syntax
}

bool needs_quotes(std::string_view name) {
  if (name.empty()) {
    return true;
  }
  for (std::size_t i = 0; i < name.size();) {
    const Character character = first_character(name.substr(i));
    if (!character.printable() ||
        (character.length == 1 && is_shell_special(name[i], i, name))) {
      return true;
    }
    i += character.length;
  }
  return false;
}

// One byte as an escape of a $'...' part.
std::string escaped(unsigned char byte) {
  switch (byte) {
    case '\0':
      return "\\0";
    case '\a':
      return "\\a";
    case '\b':
      return "\\b";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\v':
      return "\\v";
    case '\f':
      return "\\f";
    case '\r':
      return "\\r";
    default:
      return {'\\', static_cast<char>('0' + (byte >> 6)),
              static_cast<char>('0' + (byte >> 3 & 7)),
              static_cast<char>('0' + (byte & 7))};
  }
}

// Whether cmd reads the printable character `c` as syntax, or as the end
// of a word: its operators and the characters `cmd /?` lists as needing
// quotes in a file name.
bool is_cmd_special(char c) {
  return std::string_view(" &()[]{}^=;!'+,`~|<>%\"").find(c) !=
         std::string_view::npos;
}

bool needs_cmd_quotes(std::string_view name) {
  if (name.empty()) {
    return true;
  }
  for (const char c : name) {
    if (is_cmd_special(c)) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string shell_quoted(std::string_view name) {
  if (!needs_quotes(name)) {
    return std::string(name);
  }
  std::string quoted = "'";
  bool escaping = false;  // inside a $'...' part
  while (!name.empty()) {
    const Character character = first_character(name);
    if (!character.printable()) {
      if (!escaping) {
        quoted += "'$'";
        escaping = true;
      }
      for (std::size_t i = 0; i < character.length; ++i) {
        quoted += escaped(static_cast<unsigned char>(name[i]));
      }
    } else if (name[0] == '\'') {
      quoted += "'\\''";  // ends whichever part is open and opens a plain one
      escaping = false;
    } else {
      if (escaping) {
        quoted += "''";
        escaping = false;
      }
      quoted += name.substr(0, character.length);
    }
    name.remove_prefix(character.length);
  }
  return quoted + "'";
}

std::string cmd_quoted(std::string_view name) {
  // As a console shows the name (see controls_as_question_marks), so that a
  // log or a terminal reading standard error obeys nothing in it.
  std::string shown = controls_as_question_marks(name);
  if (!needs_cmd_quotes(shown)) {
    return shown;
  }
  std::string quoted = "\"";
  for (const char c : shown) {
    if (c == '"') {
      quoted += '"';  // a quote within quotes is written twice
    }
    quoted += c;
  }
  return quoted + "\"";
}

std::string with_backslashes(std::string_view name) {
  std::string turned(name);
  for (char& c : turned) {
    if (c == '/') {
      c = '\\';
    }
  }
  return turned;
}

std::string quoted_name(std::string_view name) {
#ifdef _WIN32
  return cmd_quoted(with_backslashes(name));
#else
  return shell_quoted(name);
#endif
}

std::string quoted_word(std::string_view text) {
#ifdef _WIN32
  return cmd_quoted(text);
#else
  return shell_quoted(text);
#endif
}

std::string controls_as_question_marks(std::string_view text) {
  std::string shown;
  while (!text.empty()) {
    const Character character = first_character(text);
    const auto byte = static_cast<unsigned char>(text[0]);
    const bool stray_c1_byte = !character.valid && byte >= 0x80 && byte <= 0x9F;
    if (character.control || stray_c1_byte) {
      shown += '?';
    } else {
      shown += text.substr(0, character.length);
    }
    text.remove_prefix(character.length);
  }
  return shown;
}

std::string one_line(std::string_view text) {
  std::string spaced(text);
  for (char& c : spaced) {
    if (c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') {
      c = ' ';
    }
  }
  return controls_as_question_marks(spaced);
}

}  // namespace vavuveve
