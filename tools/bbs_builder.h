// Builds the BBS's Config.dat and USER.LST from field values, for the sample
// folder and the tests. Every byte not set here is zero.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bbsfiles/byte_order.h"
#include "bbsfiles/config_record.h"
#include "bbsfiles/user_record.h"

namespace bbs_builder {

using Bytes = std::vector<unsigned char>;

using bbsfiles::store_u16le;
using bbsfiles::store_u32le;
void store_f32le(unsigned char* p, float value);

// The 5660-byte configuration record.
Bytes config_record(std::string_view data_directory,
                    std::string_view system_name);

struct User {
  std::string first_logon_date = "01/15/95";
  std::uint8_t age = 30;
  std::uint8_t status_flags = 0;
  std::uint16_t msgs_posted = 0;
  std::uint16_t email_sent = 0;
  std::uint16_t feedback_sent = 0;
  std::uint16_t uploads = 0;
  std::uint16_t downloads = 0;
  std::uint16_t modem_speed = 14400;
  std::uint16_t logons = 1;
  std::uint16_t chains_run = 0;
  std::uint16_t gfiles_read = 0;
  std::uint32_t msgs_read = 0;
  std::uint32_t upload_kb = 0;
  std::uint32_t download_kb = 0;
  std::uint32_t last_logon_time = 0;
  float time_online = 0.0f;  // seconds
};

// One 1024-byte user record. The date text is written with its NUL byte.
bbsfiles::UserRecordBytes user_record(const User& user);

// A user list: the records one after another.
Bytes user_list(const std::vector<User>& users);

// Writes `bytes` to `path` (binary); false on any failure.
bool write_file(const std::string& path, const Bytes& bytes);

}  // namespace bbs_builder
