#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mv::core {

// `n` bytes from the kernel's random generator (the system's random device where that fails).
void fill_random(unsigned char* out, std::size_t n);
// Bytes as lower-case hexadecimal digits, two a byte.
std::string hex_text(const unsigned char* bytes, std::size_t n);
// `n` random bytes as 2n lower-case hexadecimal digits.
std::string random_hex(std::size_t n);

// A random version-4 UUID in its hyphenated lower-case text form (36 characters).
std::string random_uuid();

// A record id: the prefix ("trk_", "med_", "time_", ...) and the first 8 characters of a random
// UUID, that is 8 lower-case hexadecimal digits.
std::string short_record_id(std::string_view prefix);

}  // namespace mv::core
