// Decoding of Config.dat: the data directory at byte 204 and the system name
// at byte 772 of a 5660-byte record, from whole, short and long files.
#include "bbsfiles/config_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bbs_builder.h"
#include "support/fake_platform.h"

namespace {

using testing_support::Bytes;
using testing_support::FakePlatform;

constexpr std::size_t kRecordSize = 5660;
constexpr std::size_t kDataDirectoryAt = 204;
constexpr std::size_t kSystemNameAt = 772;

void put_text(Bytes& record, std::size_t offset, const std::string& text) {
  std::copy(text.begin(), text.end(),
            record.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Reads the record from a file of `bytes` served `chunk` bytes at a time.
bbsfiles::ConfigRecord read_from_file(const Bytes& bytes, std::size_t chunk) {
  FakePlatform fake;
  fake.files["Config.dat"] = bytes;
  fake.read_chunk = chunk;
  const std::unique_ptr<platform::InputFile> file =
      fake.open_input_file("Config.dat").file;
  return bbsfiles::read_config_record(*file).record;
}

TEST(ConfigRecord, CopiesBothTextsByteForByteFromTheirOffsets) {
  struct Case {
    std::string data_directory;
    std::string system_name;
  };
  const Case cases[] = {
      {"DATA\\", "Sunrise BBS"},
      {"C:\\BBS\\DATA\\", "100% Fun & Games! %s %n"},
      {"", ""},
      {"  spaced dir\\ ", "  \xB0\xB1\xB2 Caf\x82 \xDB\xF0  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system_name);
    Bytes record(kRecordSize, 0);
    // Neighbouring bytes that belong to neither text.
    record[kDataDirectoryAt - 1] = 'X';
    record[kSystemNameAt - 1] = 'Y';
    put_text(record, kDataDirectoryAt, c.data_directory);
    put_text(record, kSystemNameAt, c.system_name);

    const bbsfiles::ConfigRecord decoded =
        bbsfiles::decode_config_record(record.data(), record.size());
    EXPECT_EQ(c.data_directory, decoded.data_directory);
    EXPECT_EQ(c.system_name, decoded.system_name);
  }
}

TEST(ConfigRecord, ReassemblesTheRecordFromShortReads) {
  Bytes file = bbs_builder::config_record("DATA\\", "Short Reads BBS");
  file.resize(kRecordSize + 100, 'z');  // a longer file: the rest is ignored
  const std::size_t chunks[] = {1, 100, 5659, 5660, 10000};
  for (const std::size_t chunk : chunks) {
    SCOPED_TRACE(chunk);
    const bbsfiles::ConfigRecord decoded = read_from_file(file, chunk);
    EXPECT_EQ("DATA\\", decoded.data_directory);
    EXPECT_EQ("Short Reads BBS", decoded.system_name);
  }
}

TEST(ConfigRecord, ShortFileCountsTheMissingBytesAsZeros) {
  // Neither text has a NUL byte within the first 780 bytes, so only the
  // zeros that stand for the missing bytes end them.
  Bytes full(kRecordSize, 0);
  put_text(full, kDataDirectoryAt, "DATA\\");
  put_text(full, kSystemNameAt, "ABCDEFGH");
  struct Case {
    std::size_t length;
    std::string data_directory;
    std::string system_name;
  };
  const Case cases[] = {
      {0, "", ""},
      {203, "", ""},
      {204, "", ""},
      {206, "DA", ""},
      {772, "DATA\\", ""},
      {775, "DATA\\", "ABC"},
      {780, "DATA\\", "ABCDEFGH"},
      {5659, "DATA\\", "ABCDEFGH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const Bytes file(full.begin(),
                     full.begin() + static_cast<std::ptrdiff_t>(c.length));

    const bbsfiles::ConfigRecord decoded =
        bbsfiles::decode_config_record(file.data(), file.size());
    EXPECT_EQ(c.data_directory, decoded.data_directory);
    EXPECT_EQ(c.system_name, decoded.system_name);

    const bbsfiles::ConfigRecord read = read_from_file(file, 7);
    EXPECT_EQ(c.data_directory, read.data_directory);
    EXPECT_EQ(c.system_name, read.system_name);
  }
}

TEST(ConfigRecord, TextWithoutNulEndsAtTheRecordsEnd) {
  // The system name fills the rest of the record; bytes of a longer file
  // after byte 5660 are not part of it.
  Bytes long_name(kRecordSize, 0);
  put_text(long_name, kSystemNameAt,
           std::string(kRecordSize - kSystemNameAt, 'n'));
  long_name.resize(kRecordSize + 10, 'z');

  // The data directory has no NUL of its own and so runs on into the name.
  Bytes long_directory(kRecordSize, 0);
  put_text(long_directory, kDataDirectoryAt,
           std::string(kSystemNameAt - kDataDirectoryAt, 'd'));
  put_text(long_directory, kSystemNameAt, "Name");

  struct Case {
    const char* name;
    const Bytes& file;
    std::string data_directory;
    std::string system_name;
  };
  const Case cases[] = {
      {"long name", long_name, "", std::string(4888, 'n')},
      {"long directory", long_directory, std::string(568, 'd') + "Name",
       "Name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bbsfiles::ConfigRecord decoded =
        bbsfiles::decode_config_record(c.file.data(), c.file.size());
    EXPECT_EQ(c.data_directory, decoded.data_directory);
    EXPECT_EQ(c.system_name, decoded.system_name);

    const bbsfiles::ConfigRecord read = read_from_file(c.file, 1000);
    EXPECT_EQ(c.data_directory, read.data_directory);
    EXPECT_EQ(c.system_name, read.system_name);
  }
}

}  // namespace
