/*
 * Turns field values into the raw bytes of the two files and writes them out. Each record starts
 * as a zeroed buffer of fixed size, and values are then stored at the offsets bbsfiles names.
 * user_list joins what user_record builds, and write_file puts finished bytes on disk.
 */
#include "bbs_builder.h"

#include <cstring>
#include <fstream>
#include <limits>

namespace bbs_builder {
namespace {

// The only bound is the end of the record, so callers must keep text within its field.
void store_text(unsigned char* record, std::size_t record_size,
                std::size_t offset, std::string_view text) {
  std::size_t i = 0;
  for (; i < text.size() && offset + i < record_size; ++i) {
    record[offset + i] = static_cast<unsigned char>(text[i]);
  }
  // In an 8-byte record at offset 5, "AB" gets its NUL at 7, while "ABC" fills 5 to 7 and gets
  // none.
  if (offset + i < record_size) {
    record[offset + i] = 0;
  }
}

}  // namespace

void store_f32le(unsigned char* p, float value) {
  static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4);
  std::uint32_t bits;
  // Copying the bits avoids an aliasing violation; 1.0f becomes 0x3F800000.
  std::memcpy(&bits, &value, sizeof bits);
  store_u32le(p, bits);
}

Bytes config_record(std::string_view data_directory,
                    std::string_view system_name) {
  Bytes record(bbsfiles::kConfigRecordSize, 0);
  store_text(record.data(), record.size(), bbsfiles::kDataDirectoryOffset,
             data_directory);
  store_text(record.data(), record.size(), bbsfiles::kSystemNameOffset,
             system_name);
  return record;
}

bbsfiles::UserRecordBytes user_record(const User& user) {
  using namespace bbsfiles;
  UserRecordBytes record{};
  unsigned char* p = record.data();
  store_text(p, record.size(), kFirstLogonDateOffset, user.first_logon_date);
  p[kAgeOffset] = user.age;
  p[kStatusFlagsOffset] = user.status_flags;
  store_u16le(p + kMsgsPostedOffset, user.msgs_posted);
  store_u16le(p + kEmailSentOffset, user.email_sent);
  store_u16le(p + kFeedbackSentOffset, user.feedback_sent);
  store_u16le(p + kUploadsOffset, user.uploads);
  store_u16le(p + kDownloadsOffset, user.downloads);
  store_u16le(p + kModemSpeedOffset, user.modem_speed);
  store_u16le(p + kLogonsOffset, user.logons);
  store_u16le(p + kChainsRunOffset, user.chains_run);
  store_u16le(p + kGfilesReadOffset, user.gfiles_read);
  store_u32le(p + kMsgsReadOffset, user.msgs_read);
  store_u32le(p + kUploadKbOffset, user.upload_kb);
  store_u32le(p + kDownloadKbOffset, user.download_kb);
  store_u32le(p + kLastLogonTimeOffset, user.last_logon_time);
  store_f32le(p + kTimeOnlineOffset, user.time_online);
  return record;
}

Bytes user_list(const std::vector<User>& users) {
  Bytes bytes;
  bytes.reserve(users.size() * bbsfiles::kUserRecordSize);
  for (const User& user : users) {
    const bbsfiles::UserRecordBytes record = user_record(user);
    // No header or separator goes between records, so with 1024-byte records users[2] starts at
    // byte 2048.
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

bool write_file(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes buffered bytes, so a late write error shows in fail(), as does a failed open.
  out.close();
  return !out.fail();
}

}  // namespace bbs_builder
