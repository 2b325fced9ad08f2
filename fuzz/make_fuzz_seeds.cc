// Writes the fuzz targets' first inputs, built from the record layouts and
// the coded-text input's layout: make_fuzz_seeds DIR makes DIR/config_record,
// DIR/user_list, DIR/date_text and DIR/coded_text, one file an input.
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "bbs_builder.h"
#include "coded_text_input.h"

namespace {

using bbs_builder::Bytes;
using bbs_builder::User;

Bytes text_bytes(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

std::vector<Bytes> config_seeds() {
  Bytes cut_in_the_name = bbs_builder::config_record("DATA\\", "Cut Off BBS");
  cut_in_the_name.resize(776);
  return {bbs_builder::config_record("DATA\\", "Fuzz BBS"),
          bbs_builder::config_record("", "100% %s %n ANSI"),
          bbs_builder::config_record("bbs/Data/", "Nested"),
          bbs_builder::config_record("\\..\\DATA\\\\", ""), cut_in_the_name,
          bbs_builder::config_record("daten\\M\x9ALL\\", "CP437"),
          // Data folders that would drive a terminal: control bytes, and UTF-8
          // text with a C1 character.
          bbs_builder::config_record("A\x1b]0;t\aB\x1b[2J\r\n\x9b'$\\", "T"),
          bbs_builder::config_record("Bericht-\xC3\xBC\xC2\x9B\\", "U")};
}

std::vector<Bytes> user_list_seeds() {
  User plain;
  User odd;
  odd.first_logon_date = "13/40/99";
  odd.age = 255;
  odd.modem_speed = 9600;
  odd.msgs_read = 4000000000u;
  odd.upload_kb = 1;
  odd.download_kb = 3;
  odd.last_logon_time = 4000000000u;
  odd.time_online = std::numeric_limits<float>::quiet_NaN();
  User excluded = plain;
  excluded.modem_speed = 38400;
  User flagged = plain;
  flagged.status_flags = 1;
  User long_date = plain;
  long_date.first_logon_date = "03/31/2024";
  Bytes partial = bbs_builder::user_list({plain, plain, odd});
  partial.resize(partial.size() + 500, 0xFF);
  return {
      bbs_builder::user_list({plain, plain, plain}),
      bbs_builder::user_list({plain, plain, odd, excluded, flagged, long_date}),
      partial};
}

std::vector<Bytes> date_seeds() {
  std::vector<Bytes> seeds;
  for (const char* text :
       {"01/15/95", "12/31/68", "02/29/00", "03/29/26", "10/25/26", "00/00/00",
        "13/40/99", " 1/ 2/ 3", "-1/-1/-1", "99999999"}) {
    seeds.push_back(text_bytes(text));
  }
  // Runs of dates, as one scan takes them: the days around Berlin's changes of
  // 2026, and dates far apart.
  seeds.push_back(
      text_bytes("03/28/2603/29/2603/30/2610/24/2610/25/2610/26/26"));
  seeds.push_back(text_bytes("01/01/7007/04/7612/31/9902/29/0801/19/68"));
  return seeds;
}

// The report's own palette (see render/palette.h) and one that shows digits
// 0, 1 and 2 alike.
const std::vector<unsigned char> kReportPalette = {7,  11, 14, 10, 15,
                                                   13, 9,  12, 8,  3};
const std::vector<unsigned char> kMergingPalette = {7,  7, 7,  10, 15,
                                                    13, 9, 12, 8,  3};

std::vector<Bytes> coded_text_seeds() {
  // The report's title and a statistic line, as the report writes them.
  const std::string report_lines =
      "\x03"
      "3System user statistics for \x03"
      "6\xF0\x03"
      "4 Caf\x82 & <Co> \x03"
      "6\xF0\x03"
      "0\r\n\r\n  \x03"
      "1Age: \x03"
      "214\x03"
      "0/\x03"
      "544\x03"
      "0/\x03"
      "771\x03"
      "0\r\n";
  // Stray codes, tabs after wide characters, ESC sequences, a lone CR and a
  // last line without its end.
  const std::string odd_bytes =
      "\x03\x03"
      "5\tab\x81\tc\x03:\x1b[2J\x1b]0;t\x07\r\r\n\x7F\"q'\x03"
      "9end\r\x03";
  // ANSI art: SGR colours, backgrounds, bold, blink and reverse, the cursor
  // moving on, sequences dropped whole and broken ones, a line wider than 80
  // columns, and a SAUCE record with a comment line.
  std::string sauce(128, ' ');
  sauce.replace(0, 7, "SAUCE00");
  sauce.replace(7, 9, "Fuzz art");
  sauce[104] = 1;
  const std::string ansi_art =
      "\x1b[0;1;33;44m Title \x1b[0m\r\n\x1b[31m\xDB\x1b[1m\xDB\x1b[22;7m"
      "r\x1b[27;5mb\x1b[3C\x1b[38;5;9m\x1b[104mx\x1b[2J\x1b]0;t\x07\x1b(B"
      "\x1b[1;3\r\n\x1b[?25l\x1b\xDB" +
      std::string(90, '=') + "\r\n\x1A" + "COMNT" + std::string(64, 'c') +
      sauce;
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) {
    every_byte += static_cast<char>(byte);
  }
  return {
      coded_text_input::encode(kReportPalette, {}, report_lines),
      coded_text_input::encode(kReportPalette, {1, 2, 3, 5, 8, 13},
                               report_lines),
      coded_text_input::encode(kMergingPalette, {2, 1, 1, 4, 7}, odd_bytes),
      coded_text_input::encode(kReportPalette, {3, 200, 16}, every_byte),
      coded_text_input::encode(kReportPalette, {}, ""),
      coded_text_input::encode(kReportPalette, {}, ansi_art),
      coded_text_input::encode(kMergingPalette, {5, 9, 120, 7, 30}, ansi_art)};
}

// History files: whole runs' lines, one cut short, one edited by hand, blank
// lines and CR LF; the first byte chooses the fuzzer's pieces.
std::vector<Bytes> history_seeds() {
  const std::string run =
      "{\"program\":\"VAVUveve\",\"version\":\"1.3.0\",\"generated_at\":"
      "\"2026-12-22T04:30:00+01:00\",\"user_count\":35,\"statistics\":{"
      "\"logons\":{\"min\":3.0,\"avg\":1094.7,\"max\":2444.0,\"total\":"
      "38315.0}}}";
  std::string runs;
  for (int night = 0; night < 12; ++night) {
    runs += run + "\n";
  }
  return {text_bytes("\x07" + runs),
          text_bytes("\x01" + run + "\n" + run.substr(0, 50)),
          text_bytes("\x10" + run + "\r\n\nmy notes\n  \n" + run + "\n"),
          text_bytes("\x03{\"user_count\":1e999,\"generated_at\":[]}\n")};
}

bool write_all(const std::filesystem::path& folder,
               const std::vector<Bytes>& seeds) {
  std::filesystem::create_directories(folder);
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    const std::filesystem::path file = folder / ("seed-" + std::to_string(i));
    if (!bbs_builder::write_file(file.string(), seeds[i])) {
      std::fprintf(stderr, "cannot write %s\n", file.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds DIR\n");
    return 1;
  }
  const std::filesystem::path dir = argv[1];
  const bool written = write_all(dir / "config_record", config_seeds()) &&
                       write_all(dir / "user_list", user_list_seeds()) &&
                       write_all(dir / "date_text", date_seeds()) &&
                       write_all(dir / "coded_text", coded_text_seeds()) &&
                       write_all(dir / "history", history_seeds());
  return written ? 0 : 1;
}
