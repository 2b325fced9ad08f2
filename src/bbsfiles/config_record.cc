#include "bbsfiles/config_record.h"

#include <algorithm>
#include <array>
#include <utility>

#include "bbsfiles/text_field.h"

namespace bbsfiles {

ConfigRecord decode_config_record(const unsigned char* bytes,
                                  std::size_t size) {
  std::array<unsigned char, kConfigRecordSize> record{};
  std::copy_n(bytes, std::min(size, record.size()), record.begin());
  ConfigRecord config;
  config.data_directory =
      text_at(record.data(), record.size(), kDataDirectoryOffset);
  config.system_name = text_at(record.data(), record.size(), kSystemNameOffset);
  return config;
}

ReadConfig read_config_record(platform::InputFile& file) {
  std::array<unsigned char, kConfigRecordSize> record{};
  platform::Count read =
      platform::read_fully(file, record.data(), record.size());
  return {decode_config_record(record.data(), read.count),
          std::move(read.error)};
}

}  // namespace bbsfiles
