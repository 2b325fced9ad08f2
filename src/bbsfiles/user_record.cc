#include "bbsfiles/user_record.h"

#include <cstring>

#include "bbsfiles/byte_order.h"
#include "bbsfiles/text_field.h"

namespace bbsfiles {

static_assert(kTimeOnlineOffset + 4 <= kUserRecordSize);

UserRecord decode_user_record(const unsigned char* bytes) {
  const unsigned char* p = bytes;
  UserRecord user;
  dates::DateText& date = user.first_logon_date;
  date.length =
      text_length(p, kUserRecordSize, kFirstLogonDateOffset, date.chars.size());
  // All nine bytes lie inside the record; those past the text are copied
  // too and go unused.
  std::memcpy(date.chars.data(), p + kFirstLogonDateOffset, date.chars.size());
  user.age = p[kAgeOffset];
  user.status_flags = p[kStatusFlagsOffset];
  user.msgs_posted = load_u16le(p + kMsgsPostedOffset);
  user.email_sent = load_u16le(p + kEmailSentOffset);
  user.feedback_sent = load_u16le(p + kFeedbackSentOffset);
  user.uploads = load_u16le(p + kUploadsOffset);
  user.downloads = load_u16le(p + kDownloadsOffset);
  user.modem_speed = load_u16le(p + kModemSpeedOffset);
  user.logons = load_u16le(p + kLogonsOffset);
  user.chains_run = load_u16le(p + kChainsRunOffset);
  user.gfiles_read = load_u16le(p + kGfilesReadOffset);
  user.msgs_read = load_u32le(p + kMsgsReadOffset);
  user.upload_kb = load_u32le(p + kUploadKbOffset);
  user.download_kb = load_u32le(p + kDownloadKbOffset);
  user.last_logon_time = load_u32le(p + kLastLogonTimeOffset);
  user.time_online = load_f32le(p + kTimeOnlineOffset);
  return user;
}

}  // namespace bbsfiles
