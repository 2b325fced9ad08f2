// Writes a sample BBS folder of made-up users: DIR/Config.dat and
// DIR/DATA/USER.LST, or with --dos the same board as a DOS emulator's drive C:
// holds it. `make_sample_bbs --help` lists the options (kUsage below).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bbs_builder.h"
#include "dates/civil_date.h"

namespace {

using bbs_builder::User;

// 2026-12-01 00:00:00 UTC: the sample board's "today".
constexpr std::int64_t kSampleToday = 1796083200;
constexpr std::int64_t kSecondsPerDay = 86400;

// A small, fixed pseudo-random sequence, so every run writes the same bytes.
class Random {
 public:
  std::uint32_t next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state_ >> 33);
  }
  // A number from lo to hi, both included.
  std::uint32_t between(std::uint32_t lo, std::uint32_t hi) {
    return lo + next() % (hi - lo + 1);
  }

 private:
  std::uint64_t state_ = 0x5EED5EEDULL;
};

std::string date_text(std::int64_t days) {
  const dates::CivilDate date = dates::civil_from_days(days);
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", date.month, date.day,
                static_cast<int>(date.year % 100));
  return text;
}

constexpr std::uint16_t kSpeeds[] = {2400,  9600,  14400, 19200,
                                     28800, 33600, 38400, 57600};

User sample_user(Random& random, std::int64_t first_day) {
  User user;
  user.first_logon_date = date_text(first_day);
  user.age = static_cast<std::uint8_t>(random.between(14, 71));
  user.logons = static_cast<std::uint16_t>(random.between(1, 2500));
  const std::int64_t today = kSampleToday / kSecondsPerDay;
  // Most users called within the last two years; none before joining.
  const std::int64_t last_day =
      std::max(first_day, today - random.between(0, 720));
  user.last_logon_time = static_cast<std::uint32_t>(
      last_day * kSecondsPerDay + random.between(0, kSecondsPerDay - 1));
  user.time_online = static_cast<float>(user.logons) *
                     static_cast<float>(random.between(300, 3600));
  user.modem_speed = kSpeeds[random.between(0, 5)];
  user.msgs_posted =
      static_cast<std::uint16_t>(random.between(0, user.logons / 2));
  user.msgs_read = random.between(0, 40u * user.logons);
  user.email_sent = static_cast<std::uint16_t>(random.between(0, 300));
  user.feedback_sent = static_cast<std::uint16_t>(random.between(0, 12));
  user.chains_run = static_cast<std::uint16_t>(random.between(0, 200));
  user.gfiles_read = static_cast<std::uint16_t>(random.between(0, 150));
  user.uploads = static_cast<std::uint16_t>(random.between(0, 120));
  user.downloads = static_cast<std::uint16_t>(random.between(0, 600));
  user.upload_kb = user.uploads * random.between(20, 900);
  user.download_kb = user.downloads * random.between(20, 900);
  return user;
}

// The small board: an unused first slot, the sysop, then users who first
// called between 1990 and the sample's today; a few deleted, a few calling
// at speeds the statistics leave out.
std::vector<User> small_board() {
  Random random;
  std::vector<User> users(2);
  users[0] = User{};
  users[0].first_logon_date = "";
  users[0].age = 0;
  users[0].modem_speed = 0;
  users[1] = sample_user(random, 7305);  // the sysop, since 01/01/90
  const std::int64_t today = kSampleToday / kSecondsPerDay;
  for (int i = 0; i < 40; ++i) {
    const std::int64_t first_day =
        random.between(7305, static_cast<std::uint32_t>(today));
    User user = sample_user(random, first_day);
    if (i % 13 == 5) {
      user.status_flags = 1;  // deleted
    }
    if (i % 11 == 7) {
      user.modem_speed = i % 2 ? 38400 : 57600;
    }
    users.push_back(user);
  }
  return users;
}

// `records` records, every one from the third on admitted; first-logon dates
// run one day apart from 01/01/69, so no two are the same.
std::vector<User> benchmark_board(long records) {
  Random random;
  std::vector<User> users;
  users.reserve(static_cast<std::size_t>(records));
  const std::int64_t first = -365;  // 1969-01-01
  for (long i = 0; i < records; ++i) {
    User user = sample_user(random, first + i);
    user.modem_speed = kSpeeds[i % 6];
    users.push_back(user);
  }
  return users;
}

// `records` records, every one from the third on admitted, in the order the
// users joined: first logons spread evenly from 01/01/85 to the sample's
// today, so most days are shared by several users.
std::vector<User> realistic_board(long records) {
  Random random;
  std::vector<User> users;
  users.reserve(static_cast<std::size_t>(records));
  const std::int64_t first = 5479;  // 1985-01-01
  const std::int64_t span = kSampleToday / kSecondsPerDay - first;
  for (long i = 0; i < records; ++i) {
    User user = sample_user(random, first + span * i / records);
    user.modem_speed = kSpeeds[i % 6];
    users.push_back(user);
  }
  return users;
}

constexpr char kUsage[] =
    "usage: make_sample_bbs [--dos] [--records N | --realistic N] DIR\n"
    "\n"
    "Writes a sample board of made-up users: DIR/Config.dat, which names "
    "DATA\\\n"
    "as the data directory, and DIR/DATA/USER.LST, a few dozen users.\n"
    "\n"
    "  --dos          the board as a DOS emulator's drive C: holds it, DIR/C\n"
    "                 standing for C:\\: DIR/C/BBS/CONFIG.DAT, which names\n"
    "                 C:\\BBS\\DATA\\, DIR/C/BBS/DATA/USER.LST and an empty\n"
    "                 DIR/C/BBS/GFILES\n"
    "  --records N    N records, every one from the third on admitted, each "
    "with\n"
    "                 its own first-logon date (the benchmark's worst list)\n"
    "  --realistic N  N records whose first logons run from 1985 to 2026 in\n"
    "                 joining order, several users a day (a list as boards\n"
    "                 have it)\n"
    "  -h, --help     show this help and exit\n";

enum class ListKind { kSmall, kWorst, kRealistic };

struct Request {
  bool help = false;
  bool dos = false;
  ListKind list = ListKind::kSmall;
  long records = 0;
  std::string dir;
};

// The request the arguments make; nothing when they make none.
std::optional<Request> parse_arguments(int argc, char** argv) {
  Request request;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      request.help = true;
    } else if (arg == "--dos") {
      request.dos = true;
    } else if ((arg == "--records" || arg == "--realistic") && i + 1 < argc) {
      request.list =
          arg == "--realistic" ? ListKind::kRealistic : ListKind::kWorst;
      request.records = std::strtol(argv[++i], nullptr, 10);
      if (request.records <= 0) {
        return std::nullopt;
      }
    } else if (request.dir.empty() && !arg.empty() && arg[0] != '-') {
      request.dir = arg;
    } else {
      return std::nullopt;
    }
  }
  if (request.dir.empty() && !request.help) {
    return std::nullopt;
  }
  return request;
}

std::vector<User> board_users(const Request& request) {
  switch (request.list) {
    case ListKind::kWorst:
      return benchmark_board(request.records);
    case ListKind::kRealistic:
      return realistic_board(request.records);
    case ListKind::kSmall:
      break;
  }
  return small_board();
}

// Where the board's files go and what its Config.dat names.
struct Layout {
  std::filesystem::path board;
  std::string config_name;
  std::string data_directory;
  std::vector<std::string> folders;
};

// The DOS layout in upper case, as DOS itself names files.
Layout board_layout(const Request& request) {
  const std::filesystem::path dir(request.dir);
  if (request.dos) {
    return {
        dir / "C" / "BBS", "CONFIG.DAT", "C:\\BBS\\DATA\\", {"DATA", "GFILES"}};
  }
  return {dir, "Config.dat", "DATA\\", {"DATA"}};
}

bool write_board(const Layout& layout, const std::vector<User>& users) {
  for (const std::string& folder : layout.folders) {
    std::error_code error;
    std::filesystem::create_directories(layout.board / folder, error);
  }
  return bbs_builder::write_file(
             (layout.board / layout.config_name).string(),
             bbs_builder::config_record(layout.data_directory,
                                        "The Rusty Modem BBS")) &&
         bbs_builder::write_file((layout.board / "DATA" / "USER.LST").string(),
                                 bbs_builder::user_list(users));
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Request> request = parse_arguments(argc, argv);
  if (!request) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (request->help) {
    std::fputs(kUsage, stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }
  if (!write_board(board_layout(*request), board_users(*request))) {
    std::fprintf(stderr, "make_sample_bbs: could not write %s\n",
                 request->dir.c_str());
    return 1;
  }
  return 0;
}
