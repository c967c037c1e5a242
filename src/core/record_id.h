#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mv::core {

// A random version-4 UUID in its hyphenated lower-case text form (36 characters).
std::string random_uuid();

// A record id: the prefix ("trk_", "med_", "time_", ...) and the first 8 characters of a random
// UUID, that is 8 lower-case hexadecimal digits.
std::string short_record_id(std::string_view prefix);

// Whole seconds since 1970-01-01 00:00 UTC from the system clock; 0 before 1970.
std::uint64_t unix_seconds_now();

}  // namespace mv::core
