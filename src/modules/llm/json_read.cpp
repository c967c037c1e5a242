/*
 * Reads single members out of a parsed JSON reply and turns a wrong shape into a message. The
 * typed readers first look the member up, then convert it, and pass on whichever error comes
 * first. Required readers fail on an absent member, while the optional ones treat absent and null
 * alike.
 */
#include "modules/llm/json_read.h"

#include "core/json_node.h"
#include "core/json_util.h"

namespace mv::llm::json_read {

namespace {
std::string missing(std::string_view key) { return "missing field `" + std::string(key) + "`"; }
}  // namespace

std::expected<nlohmann::json, Error> parse(std::string_view body) { return core::parse_json_text(core::without_bom(body)); }

std::expected<void, Error> object(const nlohmann::json& v, std::string_view name) {
  if (!v.is_object()) return std::unexpected(core::json_invalid_type(v, "struct " + std::string(name)));
  return {};
}

// The pointer refers into obj, so it is valid only while obj lives and stays unchanged.
const nlohmann::json* opt_member(const nlohmann::json& obj, std::string_view key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return nullptr;
  return &*it;
}

// Null counts as present here and is left to the conversion to judge. On a value that is not an
// object, find gives end(), which is reported as a missing field.
std::expected<const nlohmann::json*, Error> member(const nlohmann::json& obj, std::string_view key) {
  auto it = obj.find(key);
  if (it == obj.end()) return std::unexpected(missing(key));
  return &*it;
}

std::expected<std::string, Error> string(const nlohmann::json& obj, std::string_view key) {
  auto m = member(obj, key);
  if (!m) return std::unexpected(m.error());
  return core::json_to_string(**m);
}

std::expected<bool, Error> boolean(const nlohmann::json& obj, std::string_view key) {
  auto m = member(obj, key);
  if (!m) return std::unexpected(m.error());
  return core::json_to_bool(**m);
}

std::expected<double, Error> number(const nlohmann::json& obj, std::string_view key) {
  auto m = member(obj, key);
  if (!m) return std::unexpected(m.error());
  return core::json_to_f64(**m);
}

std::expected<const nlohmann::json*, Error> array(const nlohmann::json& obj, std::string_view key) {
  auto m = member(obj, key);
  if (!m) return std::unexpected(m.error());
  if (!(*m)->is_array()) return std::unexpected(core::json_invalid_type(**m, "a sequence"));
  return *m;
}

std::expected<std::optional<std::string>, Error> opt_string(const nlohmann::json& obj, std::string_view key) {
  const nlohmann::json* m = opt_member(obj, key);
  if (m == nullptr) return std::optional<std::string>{};
  auto s = core::json_to_string(*m);
  // Optional covers absence only: a number under this key is still an error.
  if (!s) return std::unexpected(s.error());
  return std::optional<std::string>(std::move(*s));
}

}  // namespace mv::llm::json_read
