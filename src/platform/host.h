// The platform the program runs on, chosen when it is built: Windows or
// POSIX. Each provides HostPlatform, HostConsole, HostClock, HostLocalTime,
// prepare_standard_streams() and command_line_arguments().
#pragma once

#ifdef _WIN32
#include "platform/windows_platform.h"
#else
#include "platform/posix_platform.h"
#endif

namespace platform {

#ifdef _WIN32
using HostPlatform = WindowsPlatform;
using HostConsole = WindowsConsole;
using HostClock = WindowsClock;
using HostLocalTime = WindowsLocalTime;
#else
using HostPlatform = PosixPlatform;
using HostConsole = PosixConsole;
using HostClock = PosixClock;
using HostLocalTime = PosixLocalTime;
#endif

}  // namespace platform
