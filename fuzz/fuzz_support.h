// What the fuzz targets share: failing loudly, and a local time zone with
// daylight saving.
#pragma once

#include <string_view>

namespace fuzz_support {

// Aborts with `what` on standard error when `ok` is false: libFuzzer reports
// that as a crash and keeps the input that caused it.
void require(bool ok, std::string_view what);

// Sets TZ to `zone` (e.g. "Europe/Berlin") and aborts unless its rules have
// loaded with summer time in July and none in January, so that a machine
// without the zone files cannot run the target in UTC unnoticed.
void use_time_zone(const char* zone);

}  // namespace fuzz_support
