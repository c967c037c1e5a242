#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace mv::core {

// Shortest decimal form that reads back as the same number, locale-free: plain notation with at
// least one digit after the point when the magnitude is 0 or from 0.00001 to below 10^16 (a whole
// number ends in ".0"), else exponent notation ("1e+16", "2.5e-7"). Non-finite values give "NaN",
// "inf" and "-inf" (callers writing YAML use the YAML spellings).
std::string format_double(double v);

// How a reader's message tells a float it met: the shortest digits that read back as the same
// number, in plain notation with zeros beyond them, never an exponent, whole numbers with ".0"
// (1e20 is told as 100000000000000000000.0, 2^64 as 18446744073709552000.0).
std::string describe_double(double v);

// How a JSON reader names a value it did not expect: "null", "boolean `true`",
// "integer `5`", "floating point `100.0`", "string \"x\"", "sequence", "map".
std::string describe_json_value(const nlohmann::json& v);

// "invalid type: <found>, expected <expected>"
std::string json_invalid_type(const nlohmann::json& found, std::string_view expected);
// "invalid value: <found>, expected <expected>"
std::string json_invalid_value(const nlohmann::json& found, std::string_view expected);

// Typed reads of one JSON value with the reader's messages ("a string", "a boolean", "u32",
// "i64", "u64", "f64", "a sequence", "a map").
std::expected<std::string, std::string> json_to_string(const nlohmann::json& v);
std::expected<bool, std::string> json_to_bool(const nlohmann::json& v);
std::expected<std::uint32_t, std::string> json_to_u32(const nlohmann::json& v);
std::expected<std::uint64_t, std::string> json_to_u64(const nlohmann::json& v);
std::expected<std::int64_t, std::string> json_to_i64(const nlohmann::json& v);
std::expected<double, std::string> json_to_f64(const nlohmann::json& v);

// Pretty JSON with two-space indentation, as the vault's JSON files are written; numbers in
// the shortest form of `format_double`.
std::string dump_pretty(const nlohmann::json& v);
std::string dump_pretty(const nlohmann::ordered_json& v);
// Compact form, same number rules.
std::string dump_compact(const nlohmann::json& v);

// Appends `s` as a JSON string, the same bytes as `dump_compact` writes for it. Text that is
// not valid UTF-8 has each broken sequence replaced by U+FFFD, as a lossy dump replaces it.
void append_json_string(std::string& out, const std::string& s);

// The first byte from `p` on that a JSON string cannot hold as it is (a control character, '"'
// or '\\'), or `end`.
const char* find_json_escape(const char* p, const char* end);
// How many bytes longer `s` is once escaped (its quotes not counted).
std::size_t json_escape_growth(std::string_view s);
// Writes the escape of `c`, a byte find_json_escape stops at, to `out` (room for six bytes);
// answers its length.
std::size_t write_json_escape(unsigned char c, char* out);
// Appends `s`, valid UTF-8, escaped as a JSON string's text (without the quotes).
void append_json_escaped(std::string& out, std::string_view s);

}  // namespace mv::core
