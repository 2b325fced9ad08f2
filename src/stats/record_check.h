// The values of one user record that cannot be right, told as the sysop
// reads them: a first logon that is no date or lies outside the board's
// years, a last call before it or to come, a time online that no clock gave,
// an age no caller has, a modem speed of 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bbsfiles/user_record.h"
#include "dates/first_logon.h"

namespace stats {

// The first year a first logon can fall in: no board took calls before.
inline constexpr int kFirstBoardYear = 1978;
inline constexpr int kOldestAge = 120;

// What is wrong with `user`, whose first-logon text gave `first`, at `now`
// (seconds from 1970-01-01 00:00:00 UTC): a phrase for each problem, in the
// order of the record's fields (first logon, last call, time online, age,
// modem speed); none for a record that may be right. The last call and the
// time online are held to the first logon only when it is a real date of
// the board's years up to now.
std::vector<std::string> record_problems(const bbsfiles::UserRecord& user,
                                         const dates::FirstLogon& first,
                                         std::int64_t now);

}  // namespace stats
