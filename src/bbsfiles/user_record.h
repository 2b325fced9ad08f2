// One 1024-byte record of the BBS's user list, USER.LST, and the fields of it
// that the statistics use.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "dates/date_text.h"

namespace bbsfiles {

inline constexpr std::size_t kUserRecordSize = 1024;
using UserRecordBytes = std::array<unsigned char, kUserRecordSize>;

// Field offsets and widths.
inline constexpr std::size_t kFirstLogonDateOffset = 183;  // text, NUL-ended
inline constexpr std::size_t kAgeOffset = 575;             // u8, years
inline constexpr std::size_t kStatusFlagsOffset = 576;     // u8
inline constexpr std::size_t kMsgsPostedOffset = 694;      // u16
inline constexpr std::size_t kEmailSentOffset = 696;       // u16
inline constexpr std::size_t kFeedbackSentOffset = 698;    // u16
inline constexpr std::size_t kUploadsOffset = 714;         // u16, files
inline constexpr std::size_t kDownloadsOffset = 716;       // u16, files
inline constexpr std::size_t kModemSpeedOffset = 718;      // u16, bits/s
inline constexpr std::size_t kLogonsOffset = 720;          // u16
inline constexpr std::size_t kChainsRunOffset = 728;       // u16
inline constexpr std::size_t kGfilesReadOffset = 730;      // u16
inline constexpr std::size_t kMsgsReadOffset = 784;        // u32
inline constexpr std::size_t kUploadKbOffset = 788;        // u32, KiB
inline constexpr std::size_t kDownloadKbOffset = 792;      // u32, KiB
inline constexpr std::size_t kLastLogonTimeOffset = 796;   // u32, Unix seconds
inline constexpr std::size_t kTimeOnlineOffset = 876;      // f32, seconds

struct UserRecord {
  dates::DateText first_logon_date;
  std::uint8_t age;
  std::uint8_t status_flags;
  std::uint16_t msgs_posted;
  std::uint16_t email_sent;
  std::uint16_t feedback_sent;
  std::uint16_t uploads;
  std::uint16_t downloads;
  std::uint16_t modem_speed;
  std::uint16_t logons;
  std::uint16_t chains_run;
  std::uint16_t gfiles_read;
  std::uint32_t msgs_read;
  std::uint32_t upload_kb;
  std::uint32_t download_kb;
  std::uint32_t last_logon_time;
  float time_online;  // seconds
};

// `bytes` points at the kUserRecordSize bytes of one record.
UserRecord decode_user_record(const unsigned char* bytes);

}  // namespace bbsfiles
