// The BBS's system configuration record, Config.dat: the two texts this
// program uses.
#pragma once

#include <cstddef>
#include <string>

#include "platform/platform.h"

namespace bbsfiles {

inline constexpr std::size_t kConfigRecordSize = 5660;
inline constexpr std::size_t kDataDirectoryOffset = 204;  // text, NUL-ended
inline constexpr std::size_t kSystemNameOffset = 772;     // text, NUL-ended

struct ConfigRecord {
  // Directory of the data files, with its own trailing separator (DATA\).
  std::string data_directory;
  std::string system_name;
};

// Decodes a record; bytes past `size` (a short file) count as zeros.
ConfigRecord decode_config_record(const unsigned char* bytes, std::size_t size);

// What reading Config.dat gives: the record as read, the bytes that could
// not be read counting as zeros, and why a read failed, if one did.
struct ReadConfig {
  ConfigRecord record;
  std::string error;
};

// Reads the record from the start of an open Config.dat.
ReadConfig read_config_record(platform::InputFile& file);

}  // namespace bbsfiles
