#pragma once

// One declaration per command: name, mode, parameters (key and type) and body. The table of
// the program is made of these declarations (see command_table.h).
//
//   Command{...} = command("get_cases", Mode::Task, &get_cases,
//                          arg<std::string>("patient"), arg<std::optional<std::string>>("vaultPath"));
//
// with   core::Result<nlohmann::json> get_cases(const App&, std::string patient,
//                                               std::optional<std::string> vault_path);
//
// Parameter types: std::string, bool, std::uint32_t, std::int64_t, double, nlohmann::json,
// std::vector<std::string>, std::map<std::string, std::string>, any record type of the
// record framework (decoded with core::from_json_value<T>), std::vector of records, and
// std::optional<> of each (absent key or null → none).

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/error.h"
#include "core/json_node.h"
#include "core/json_util.h"
#include "core/nesting.h"
#include "lib/app.h"

namespace mv::core {
// Record decoding from JSON, defined by the record framework (core/record.h) for every
// declared record type. The error is the reader's message.
template <class T>
std::expected<T, std::string> from_json_value(const nlohmann::json& v);
}  // namespace mv::core

namespace mv::lib {

enum class Mode { Task, MainThread };

// The page's arguments as the shell delivers them: a JSON value, or raw bytes.
struct Payload {
  nlohmann::json json = nlohmann::json::object();
  bool bytes = false;
};

// The answer of one call: resolve with `value`, or reject with it (an error object of
// core::error_to_json, or a plain text for argument errors).
struct Answer {
  bool ok = false;
  nlohmann::json value;
};

using Reply = core::Result<nlohmann::json>;

// A body's result as a reply: the value as JSON (through its nlohmann conversion), or the error.
template <class T>
Reply to_reply(core::Result<T> r) {
  if (!r) return std::unexpected(std::move(r.error()));
  return nlohmann::json(std::move(*r));
}
// A body without a result answers null.
inline Reply to_reply(core::Status r) {
  if (!r) return std::unexpected(std::move(r.error()));
  return nullptr;
}

// One parameter as the table describes it to tools (the page's command map): its key, its
// type ("string", "boolean", "u32", "i64", "f64", "json", "map<string,string>", "array<…>" or
// "class<qualified C++ name>" for a record) and whether it may be absent or null.
struct ArgSpec {
  std::string_view key;
  std::string type;
  bool optional = false;
};

struct Command {
  std::string_view name;
  Mode mode = Mode::Task;
  // Decodes the payload, runs the body and forms the answer.
  std::function<Answer(const App&, const Payload&)> invoke;
  // The parameters in declaration order.
  std::vector<ArgSpec> args = {};
};

template <class T>
struct Arg {
  std::string_view key;
};
template <class T>
constexpr Arg<T> arg(std::string_view key) {
  return Arg<T>{key};
}

// Decoding of one present, non-null JSON value into T; the error is the reader's message.
template <class T>
struct ArgCodec {
  static std::expected<T, std::string> decode(const nlohmann::json& v) { return core::from_json_value<T>(v); }
};
template <>
struct ArgCodec<std::string> {
  static std::expected<std::string, std::string> decode(const nlohmann::json& v) { return core::json_to_string(v); }
};
template <>
struct ArgCodec<bool> {
  static std::expected<bool, std::string> decode(const nlohmann::json& v) { return core::json_to_bool(v); }
};
template <>
struct ArgCodec<std::uint32_t> {
  static std::expected<std::uint32_t, std::string> decode(const nlohmann::json& v) { return core::json_to_u32(v); }
};
template <>
struct ArgCodec<std::int64_t> {
  static std::expected<std::int64_t, std::string> decode(const nlohmann::json& v) { return core::json_to_i64(v); }
};
template <>
struct ArgCodec<double> {
  static std::expected<double, std::string> decode(const nlohmann::json& v) { return core::json_to_f64(v); }
};
template <>
struct ArgCodec<nlohmann::json> {
  static std::expected<nlohmann::json, std::string> decode(const nlohmann::json& v) { return v; }
};
template <class T>
struct ArgCodec<std::vector<T>> {
  static std::expected<std::vector<T>, std::string> decode(const nlohmann::json& v) {
    if (!v.is_array()) return std::unexpected(core::json_invalid_type(v, "a sequence"));
    std::vector<T> out;
    out.reserve(v.size());
    for (const auto& item : v) {
      auto r = ArgCodec<T>::decode(item);
      if (!r) return std::unexpected(std::move(r.error()));
      out.push_back(std::move(*r));
    }
    return out;
  }
};
template <>
struct ArgCodec<std::map<std::string, std::string>> {
  static std::expected<std::map<std::string, std::string>, std::string> decode(const nlohmann::json& v) {
    if (!v.is_object()) return std::unexpected(core::json_invalid_type(v, "a map"));
    std::map<std::string, std::string> out;
    for (const auto& [k, item] : v.items()) {
      auto r = core::json_to_string(item);
      if (!r) return std::unexpected(std::move(r.error()));
      out[k] = std::move(*r);
    }
    return out;
  }
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// The qualified name of a type as the compiler spells it ("mv::person::PersonMetadata").
template <class T>
std::string_view cpp_type_name() {
  std::string_view p = __PRETTY_FUNCTION__;
  std::size_t start = p.find("T = ");
  if (start == std::string_view::npos) return p;
  start += 4;
  std::size_t end = p.find_first_of(";]", start);
  return p.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// The type text of ArgSpec for a parameter type (without its std::optional).
template <class T>
struct ArgType {
  static std::string describe() { return "class<" + std::string(cpp_type_name<T>()) + ">"; }
};
template <>
struct ArgType<std::string> {
  static std::string describe() { return "string"; }
};
template <>
struct ArgType<bool> {
  static std::string describe() { return "boolean"; }
};
template <>
struct ArgType<std::uint32_t> {
  static std::string describe() { return "u32"; }
};
template <>
struct ArgType<std::int64_t> {
  static std::string describe() { return "i64"; }
};
template <>
struct ArgType<double> {
  static std::string describe() { return "f64"; }
};
template <>
struct ArgType<nlohmann::json> {
  static std::string describe() { return "json"; }
};
template <>
struct ArgType<std::map<std::string, std::string>> {
  static std::string describe() { return "map<string,string>"; }
};
template <class T>
struct ArgType<std::vector<T>> {
  static std::string describe() { return "array<" + ArgType<T>::describe() + ">"; }
};

template <class T>
ArgSpec arg_spec(std::string_view key) {
  if constexpr (IsOptional<T>::value)
    return ArgSpec{key, ArgType<typename T::value_type>::describe(), true};
  else
    return ArgSpec{key, ArgType<T>::describe(), false};
}

namespace detail {

std::string argument_error(std::string_view command, std::string_view key, const std::string& reason);
std::string missing_key_reason(std::string_view command, std::string_view key);
std::string bytes_reason(std::string_view command, std::string_view key);
Answer answer_of(Reply reply);

template <class T>
std::expected<T, std::string> decode_arg(std::string_view command, std::string_view key, const Payload& p) {
  if (p.bytes) return std::unexpected(argument_error(command, key, bytes_reason(command, key)));
  const nlohmann::json* v = nullptr;
  if (p.json.is_object()) {
    auto it = p.json.find(key);
    if (it != p.json.end()) v = &*it;
  }
  // Depth first, before any decode or copy walks the value.
  if (v != nullptr && core::json_value_too_deep(*v, core::kJsonDepthLimit)) {
    return std::unexpected(argument_error(command, key, "recursion limit exceeded"));
  }
  if constexpr (IsOptional<T>::value) {
    if (v == nullptr || v->is_null()) return T{};
    auto r = ArgCodec<typename T::value_type>::decode(*v);
    if (!r) return std::unexpected(argument_error(command, key, r.error()));
    return T{std::move(*r)};
  } else {
    if (v == nullptr) return std::unexpected(argument_error(command, key, missing_key_reason(command, key)));
    auto r = ArgCodec<T>::decode(*v);
    if (!r) return std::unexpected(argument_error(command, key, r.error()));
    return std::move(*r);
  }
}

}  // namespace detail

template <class F, class... T>
Command command(std::string_view name, Mode mode, F body, Arg<T>... args) {
  static_assert(std::is_invocable_r_v<Reply, F, const App&, T...>,
                "a command body takes (const App&, parameters...) and returns Reply");
  return Command{name, mode, [name, body, keys = std::make_tuple(args.key...)](const App& app, const Payload& p) -> Answer {
                   return [&]<std::size_t... I>(std::index_sequence<I...>) -> Answer {
                     std::tuple<std::optional<T>...> values;
                     std::string error;
                     bool ok = ([&] {
                       auto r = detail::decode_arg<T>(name, std::get<I>(keys), p);
                       if (!r) {
                         error = std::move(r.error());
                         return false;
                       }
                       std::get<I>(values).emplace(std::move(*r));
                       return true;
                     }() && ...);
                     if (!ok) return Answer{false, nlohmann::json(error)};
                     return detail::answer_of(std::invoke(body, app, std::move(*std::get<I>(values))...));
                   }(std::index_sequence_for<T...>{});
                 },
                 std::vector<ArgSpec>{arg_spec<T>(args.key)...}};
}

}  // namespace mv::lib
