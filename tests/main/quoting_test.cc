// Names and reasons made safe to print: shell words for standard error,
// control characters hidden for a terminal.
#include "main/quoting.h"

#include <gtest/gtest.h>

#include <string>

namespace vavuveve {
namespace {

// A word made of plain characters stays bare, and anything else is put in single quotes. Control
// characters and bytes that are not valid UTF-8 go into $'...' pieces between them, so a, ESC, [2J
// becomes 'a', $'\033' and '[2J' in a row. A word that starts with such a piece gets an empty ''
// in front, but one that ends with it gets none after.
TEST(ShellQuoted, QuotesAsTheGnuToolsNameFilesInTheirDiagnostics) {
  struct Case {
    const char* how;
    std::string name;
    std::string quoted;
  };
  // Position matters for some characters: # and ~ need quotes only at the start, and a brace only
  // when it is the whole word. The NUL row gives its length, since a string built from the literal
  // alone would end at the NUL.
  const Case cases[] = {
      {"plain", "USER.LST", "USER.LST"},
      {"plain punctuation", "GFILES/STATS.ANS%+,-@]_",
       "GFILES/STATS.ANS%+,-@]_"},
      {"UTF-8 text", "Bericht-\xC3\xBC-\xE2\x89\xA1.ans",
       "Bericht-\xC3\xBC-\xE2\x89\xA1.ans"},
      {"empty", "", "''"},
      {"backslashes", "C:\\BBS\\DATA\\USER.LST", "'C:\\BBS\\DATA\\USER.LST'"},
      {"a colon", "C:DATA/USER.LST", "'C:DATA/USER.LST'"},
      {"a space", "a b", "'a b'"},
      {"shell syntax", "$HOME*?=[^`|;&(<>\"!", "'$HOME*?=[^`|;&(<>\"!'"},
      {"# and ~ first", "#x", "'#x'"},
      {"# and ~ later", "x#~", "x#~"},
      {"~ first", "~x", "'~x'"},
      {"a brace alone", "{", "'{'"},
      {"braces in a word", "{}a{b}", "{}a{b}"},
      {"a single quote", "it's", "'it'\\''s'"},
      {"only a single quote", "'", "''\\'''"},
      {"ESC in a CSI", "a\x1b[2J", "'a'$'\\033''[2J'"},
      {"an OSC with BEL", "A\x1b]0;title\aB", "'A'$'\\033'']0;title'$'\\a''B'"},
      {"a line end alone", "\n", "''$'\\n'"},
      {"a line end last", "a\n", "'a'$'\\n'"},
      {"escapes run together", "\r\n", "''$'\\r\\n'"},
      {"the named escapes", "\a\b\t\v\f", "''$'\\a\\b\\t\\v\\f'"},
      {"other C0 in octal", "x\x01y", "'x'$'\\001''y'"},
      {"NUL", std::string("a\0b", 3), "'a'$'\\0''b'"},
      {"DEL", "\x7F", "''$'\\177'"},
      {"a C1 byte alone", "\x9B", "''$'\\233'"},
      {"a C1 character in UTF-8", "\xC2\x9B", "''$'\\302\\233'"},
      {"a Latin-1 byte", "M\xFChle", "'M'$'\\374''hle'"},
      {"a sequence cut short", "\xE2\x89", "''$'\\342\\211'"},
      {"a surrogate", "\xED\xA0\x80", "''$'\\355\\240\\200'"},
      {"a quote after an escape", "a\x1b'b", "'a'$'\\033'\\''b'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    EXPECT_EQ(c.quoted, shell_quoted(c.name));
  }
}

// Here nothing is escaped: controls become question marks for good, and a quote is doubled inside
// the quotes. The marks are put in first and need no quotes themselves, so A, line end, B gives a
// bare A?B, while ESC [2J is quoted because of its bracket.
TEST(CmdQuoted, QuotesAsCmdReadsAWord) {
  struct Case {
    const char* how;
    std::string name;
    std::string quoted;
  };
  // The literal with \x9B is split before its B because a hex escape would otherwise take the B as
  // one more digit.
  const Case cases[] = {
      {"plain", "USER.LST", "USER.LST"},
      {"a drive and backslashes", "C:\\BBS\\DATA\\USER.LST",
       "C:\\BBS\\DATA\\USER.LST"},
      {"punctuation cmd takes as it is", "A-B_C.D@E#F$G*H?I/J\\K:L",
       "A-B_C.D@E#F$G*H?I/J\\K:L"},
      {"UTF-8 text", "M\xC3\x9CLL-\xE2\x89\xA1.ANS",
       "M\xC3\x9CLL-\xE2\x89\xA1.ANS"},
      {"stray bytes 0x80-0x9F, as a console shows them",
       "DATEN\\\x8ERGER\\M\x9ALL", "DATEN\\?RGER\\M?LL"},
      {"other stray bytes kept", "M\xFChle\xA0", "M\xFChle\xA0"},
      {"empty", "", "\"\""},
      {"a space", "C:\\MY BBS\\USER.LST", "\"C:\\MY BBS\\USER.LST\""},
      {"&", "A&B", "\"A&B\""},
      {"|", "A|B", "\"A|B\""},
      {"<", "A<B", "\"A<B\""},
      {">", "A>B", "\"A>B\""},
      {"^", "A^B", "\"A^B\""},
      {"( and )", "(A)", "\"(A)\""},
      {"%", "100%.ANS", "\"100%.ANS\""},
      {"!", "HI!", "\"HI!\""},
      {"[ ] { }", "[A]{B}", "\"[A]{B}\""},
      {"= ; ,", "A=B;C,D", "\"A=B;C,D\""},
      {"' + ` ~", "IT'S+`~", "\"IT'S+`~\""},
      {"a quote, doubled", "A\"B", "\"A\"\"B\""},
      {"only a quote", "\"", "\"\"\"\""},
      {"ESC in a CSI", "A\x1b[2J", "\"A?[2J\""},
      {"a line end, bare", "A\nB", "A?B"},
      {"a tab, one mark", "A\tB", "A?B"},
      {"NUL", std::string("A\0B", 3), "A?B"},
      {"DEL", "\x7F", "?"},
      {"a C1 character in UTF-8, one mark",
       "A\xC2\x9B"
       "B",
       "A?B"},
      {"a control and a space", "A\x07 B", "\"A? B\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    EXPECT_EQ(c.quoted, cmd_quoted(c.name));
  }
}

TEST(WithBackslashes, TurnsEverySlash) {
  EXPECT_EQ("Z:\\TMP\\EMU\\C\\BBS\\GFILES",
            with_backslashes("Z:\\TMP\\EMU/C\\BBS/GFILES"));
  EXPECT_EQ("\\\\", with_backslashes("//"));
  EXPECT_EQ("USER.LST", with_backslashes("USER.LST"));
}

// The platform's choice: names and words as its shell reads them.
TEST(QuotedName, QuotesForThePlatformsShell) {
  const std::string name = "EMU/C\\MY BBS";
  // The same slash stands in a name and in a word, so the checks below show which of the two
  // functions turns it.
  const std::string word = "-x/y z";
#ifdef _WIN32
  // A name is a path, so its slashes become backslashes before it is quoted; a word may be an
  // option or other text, and its slash must stay.
  EXPECT_EQ("\"EMU\\C\\MY BBS\"", quoted_name(name));
  EXPECT_EQ("\"-x/y z\"", quoted_word(word));
#else
  EXPECT_EQ("'EMU/C\\MY BBS'", quoted_name(name));
  EXPECT_EQ("'-x/y z'", quoted_word(word));
#endif
}

TEST(ControlsAsQuestionMarks, HidesWhatATerminalWouldObey) {
  struct Case {
    const char* how;
    std::string text;
    std::string shown;
  };
  // Marks are counted by character, not by byte: the two bytes C2 9B give one. The 89 inside E2 89
  // A1 is in the range of the C1 controls, but as part of a valid character it is kept, so a check
  // of single bytes would spoil ordinary text.
  const Case cases[] = {
      {"plain", "C:\\BBS\\DATA\\USER.LST", "C:\\BBS\\DATA\\USER.LST"},
      {"UTF-8 with bytes 0x80-0x9F inside", "\xE2\x89\xA1 \xC3\xBC",
       "\xE2\x89\xA1 \xC3\xBC"},
      {"ESC, OSC and BEL", "\x1b]0;t\a\x1b[2J", "?]0;t??[2J"},
      {"line ends and tab", "a\r\n\tb", "a???b"},
      {"DEL and NUL", std::string("\x7F\0", 2), "??"},
      {"a stray C1 byte", "x\x9By", "x?y"},
      {"a C1 character in UTF-8, one mark", "x\xC2\x9By", "x?y"},
      {"other stray bytes kept", "M\xFChle\xA0", "M\xFChle\xA0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    EXPECT_EQ(c.shown, controls_as_question_marks(c.text));
  }
}

TEST(OneLine, TurnsLineEndsAndTabsToSpacesAndHidesOtherControls) {
  EXPECT_EQ("No such file or directory", one_line("No such file or directory"));
  // CR and LF turn into one space each, which is why two spaces follow "file"; the tab gives one.
  // ESC and the stray 9B byte become question marks.
  EXPECT_EQ("The file  cannot be found ?[2J?",
            one_line("The file\r\ncannot be found\t\x1b[2J\x9B"));
}

}  // namespace
}  // namespace vavuveve
