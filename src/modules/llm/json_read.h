#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Strict reading of service replies as record types, with the reader's messages
// ("missing field `choices`", "invalid type: null, expected a string").
namespace mv::llm::json_read {

using Error = std::string;

// The body parsed as JSON, or the parser's message.
std::expected<nlohmann::json, Error> parse(std::string_view body);
// `v` must be an object to be read as the struct `name`.
std::expected<void, Error> object(const nlohmann::json& v, std::string_view name);
// Required members.
std::expected<const nlohmann::json*, Error> member(const nlohmann::json& obj, std::string_view key);
std::expected<std::string, Error> string(const nlohmann::json& obj, std::string_view key);
std::expected<bool, Error> boolean(const nlohmann::json& obj, std::string_view key);
std::expected<double, Error> number(const nlohmann::json& obj, std::string_view key);
std::expected<const nlohmann::json*, Error> array(const nlohmann::json& obj, std::string_view key);
// Optional members: absent or null → none.
std::expected<std::optional<std::string>, Error> opt_string(const nlohmann::json& obj, std::string_view key);
const nlohmann::json* opt_member(const nlohmann::json& obj, std::string_view key);

}  // namespace mv::llm::json_read
