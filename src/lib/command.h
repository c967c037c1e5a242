#pragma once

// One declaration per command: name, mode, parameters (key and type) and body. The table of
// the program is made of these declarations (see command_table.h).
//
//   Command{...} = command("get_cases", Mode::Task, &get_cases,
//                          arg<std::string>("patient"), arg<std::optional<std::string>>("vaultPath"));
//
// with   core::Result<std::vector<cases::CaseDefinition>> get_cases(const App&, std::string patient,
//                                                                  std::optional<std::string> vault_path);
//
// A body returns core::Result<R> and the declaration turns R into the reply: records of the
// record framework (and vectors, optionals and maps of them) in their JSON form, strings,
// booleans and numbers as they are, a core::DeclaredJson as its value; core::Status answers
// null. Every R is described to tools (core::TypeCatalog), so the page knows each reply's type;
// nlohmann::json (any JSON) only for answers that are any JSON.
//
// Parameter types: std::string, bool, std::uint32_t, std::int64_t, double, nlohmann::json,
// std::vector<std::string>, std::map<std::string, std::string>, any record type of the
// record framework (decoded with core::from_json_value<T>), std::vector of records, and
// std::optional<> of each (absent key or null → none).

#include <algorithm>
#include <cstdint>
#include <exception>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/error.h"
#include "core/json_node.h"
#include "core/json_util.h"
#include "core/nesting.h"
#include "core/record.h"
#include "core/slices.h"
#include "core/value_json_text.h"
#include "lib/app.h"

namespace mv::lib {

// Where a call runs. Task: on a worker of the runtime. MainThread: on the main thread (the
// shell's GTK thread, the host's reading thread). Inline: on whichever thread delivers the call,
// answered before the dispatch returns, with no hand-off to another thread; only for bodies that
// do no I/O and return at once.
enum class Mode { Task, MainThread, Inline };

// The page's arguments as the shell delivers them: a JSON value, or raw bytes.
struct Payload {
  nlohmann::json json = nlohmann::json::object();
  bool bytes = false;
  // The caller writes the reply as JSON text: a listing may then answer with its text already
  // written (Answer::text) instead of a JSON value.
  bool written = false;
};

// The answer of one call: resolve with `value`, or reject with it (an error object of
// core::error_to_json, or a plain text for argument errors).
struct Answer {
  bool ok = false;
  nlohmann::json value;
  // When not empty, the reply's compact JSON text, in pieces to be written one after another,
  // and `value` is null (only for a caller that asked for it, see Payload::written).
  std::vector<std::string> text = {};
};

using Reply = core::Result<nlohmann::json>;

// Encoding of a body's result R into the reply: records and text enums through the record
// framework's JSON form, other types as nlohmann converts them.
template <class T>
struct ResultCodec {
  static nlohmann::json encode(const T& v) {
    if constexpr (core::IsRecord<T> || core::TextEnum<T>)
      return nlohmann::json(core::to_json_value(v));
    else
      return nlohmann::json(v);
  }
};
template <class S>
struct ResultCodec<core::DeclaredJson<S>> {
  static nlohmann::json encode(const core::DeclaredJson<S>& v) { return v.value; }
  static nlohmann::json encode(core::DeclaredJson<S>&& v) { return std::move(v.value); }
};
template <class T>
struct ResultCodec<std::optional<T>> {
  static nlohmann::json encode(const std::optional<T>& v) {
    return v ? ResultCodec<T>::encode(*v) : nlohmann::json(nullptr);
  }
};
template <class T>
struct ResultCodec<std::vector<T>> {
  static nlohmann::json encode(const std::vector<T>& v) {
    auto out = nlohmann::json::array();
    for (const auto& item : v) out.push_back(ResultCodec<T>::encode(item));
    return out;
  }
  // Each item is released once converted, so a long list is not held twice over.
  static nlohmann::json encode(std::vector<T>&& v) {
    auto out = nlohmann::json::array();
    out.get_ref<nlohmann::json::array_t&>().reserve(v.size());
    for (auto& item : v) {
      out.push_back(ResultCodec<T>::encode(item));
      item = T{};
    }
    return out;
  }
};
template <class T>
struct ResultCodec<std::map<std::string, T>> {
  static nlohmann::json encode(const std::map<std::string, T>& v) {
    auto out = nlohmann::json::object();
    for (const auto& [k, item] : v) out[k] = ResultCodec<T>::encode(item);
    return out;
  }
};

// Replies written as JSON text straight from the generic value of their JSON form, for a caller
// writing JSON text: records and text enums, texts, and optionals, vectors and maps of them. The
// value takes the reply's texts instead of copying them, and a long text is escaped within its
// own buffer (core::take_json_text), so a record holding tens of megabytes of text is not copied
// on its way out.
template <class T>
struct WrittenFromValue : std::bool_constant<core::IsRecord<T> || core::TextEnum<T> || std::is_same_v<T, std::string>> {
};
template <class T>
struct WrittenFromValue<std::optional<T>> : WrittenFromValue<T> {};
template <class T>
struct WrittenFromValue<std::vector<T>> : WrittenFromValue<T> {};
template <class T>
struct WrittenFromValue<std::map<std::string, T>> : WrittenFromValue<T> {};

// The answer of a body's successful result for a caller writing JSON text: the text, the same
// bytes as the reply's JSON value written compactly; or, when a text in it is not UTF-8, that
// value itself, whose writers replace the broken sequences.
template <class T>
Answer written_answer(T& result) {
  core::Value v = core::take_json_value(result);
  if (auto text = core::take_json_text(v)) return Answer{true, nullptr, std::move(*text)};
  return Answer{true, nlohmann::json(core::value_to_ordered_json(v))};
}

// A long listing of plain items, each of which has `to_json(item)` (its JSON object) and
// `write_json(std::string&, item)` (the compact text of that object, keys in the order a JSON
// value orders them), both found beside the item's type. Its reply is the array of the items.
template <class T>
struct Listing {
  std::vector<T> items;
};
template <class T>
struct IsListing : std::false_type {};
template <class T>
struct IsListing<Listing<T>> : std::true_type {};

// A listing that a caller writing JSON text gets as `text`, written straight from its source
// without holding the items, and any other caller as `items`; both give the same reply.
template <class T>
struct WrittenListing {
  using Item = T;
  std::function<std::vector<T>()> items;
  std::function<std::vector<std::string>()> text;
};
template <class T>
struct IsWrittenListing : std::false_type {};
template <class T>
struct IsWrittenListing<WrittenListing<T>> : std::true_type {};

// A reply of a declared shape, or null, kept as its compact JSON text (text the program wrote
// itself and read back whole, such as a cached index): a caller writing JSON text gets the text
// as it is, without a value built and written again; any other caller the value parsed from it.
// An empty text answers null.
template <class S>
struct WrittenJson {
  std::string text;
};
template <class T>
struct IsWrittenJson : std::false_type {};
template <class S>
struct IsWrittenJson<WrittenJson<S>> : std::true_type {};

// Listings of at least this many items are written in slices on several threads.
inline constexpr std::size_t kParallelListing = 4096;

// The compact JSON text of a listing's array, the same bytes as its JSON value would be
// written, without building that value: a long listing is cut into slices written on several
// threads, kept as pieces in order. Each item is released once written, so the listing and its
// text are not held whole at the same time.
template <class T>
std::vector<std::string> write_listing(Listing<T> listing) {
  auto& items = listing.items;
  std::size_t n = items.size();
  if (n == 0) return {"[]"};
  std::size_t slices = core::slice_count(n, kParallelListing);
  std::vector<std::string> pieces(slices + 2);
  core::for_each_slice(n, slices, [&](std::size_t k, std::size_t from, std::size_t to) {
    std::string& t = pieces[k + 1];
    for (std::size_t i = from; i < to; ++i) {
      if (i != 0) t += ',';
      write_json(t, items[i]);
      items[i] = T{};
    }
  });
  pieces.front() = "[";
  pieces.back() = "]";
  return pieces;
}

// A body's result as a reply: the value in its JSON form, or the error.
template <class T>
Reply to_reply(core::Result<T> r) {
  if (!r) return std::unexpected(std::move(r.error()));
  return ResultCodec<T>::encode(std::move(*r));
}
// A listing's JSON value; each item is released once converted.
template <class T>
Reply to_reply(core::Result<Listing<T>> r) {
  if (!r) return std::unexpected(std::move(r.error()));
  nlohmann::json arr = nlohmann::json::array();
  arr.get_ref<nlohmann::json::array_t&>().reserve(r->items.size());
  for (auto& item : r->items) {
    arr.push_back(nlohmann::json(to_json(item)));
    item = T{};
  }
  return arr;
}
// A body without a result answers null.
inline Reply to_reply(core::Status r) {
  if (!r) return std::unexpected(std::move(r.error()));
  return nullptr;
}

template <class T>
struct IsResult : std::false_type {};
template <class T, class E>
struct IsResult<std::expected<T, E>> : std::is_same<E, core::MavrelError> {};
// The description of a parameter's or a reply's type for tools, as core::TypeCatalog spells
// types; the records it names are described into the catalogue.
using Describe = std::string (*)(core::TypeCatalog&);

// One parameter as the table describes it to tools (the page's command map): its key, its
// type and whether it may be absent or null.
struct ArgSpec {
  std::string_view key;
  Describe type = nullptr;
  bool optional = false;
};

struct Command {
  std::string_view name;
  Mode mode = Mode::Task;
  // Decodes the payload, runs the body and forms the answer.
  std::function<Answer(const App&, const Payload&)> invoke;
  // The parameters in declaration order (those of an argument group in its order).
  std::vector<ArgSpec> args = {};
  // The reply's type: "null" for none, "optional<…>" for a value or null, "array<…>" for a listing.
  Describe result = nullptr;
};

template <class T>
struct Arg {
  std::string_view key;
};
template <class T>
constexpr Arg<T> arg(std::string_view key) {
  return Arg<T>{key};
}

// A group of parameters decoded into one declared argument record S, each key into its member,
// in the order given (the refusal of the first bad key is the same as for single parameters):
//
//   command("generate_report", Mode::Task, &generate_report,
//           group(member("provider", &LlmJobPayload::provider), member("model", &LlmJobPayload::model), ...))
//
// with   core::Result<std::string> generate_report(const App&, LlmJobPayload payload);
template <class S, class M>
struct Member {
  std::string_view key;
  M S::*ptr;
};
template <class S, class M>
constexpr Member<S, M> member(std::string_view key, M S::*ptr) {
  return Member<S, M>{key, ptr};
}
template <class S, class... M>
struct ArgGroup {
  std::tuple<Member<S, M>...> members;
};
template <class S, class... M>
constexpr ArgGroup<S, M...> group(Member<S, M>... members) {
  return ArgGroup<S, M...>{std::make_tuple(members...)};
}

// The body's parameter type of a declared parameter.
template <class P>
struct ParamOf;
template <class T>
struct ParamOf<Arg<T>> {
  using type = T;
};
template <class S, class... M>
struct ParamOf<ArgGroup<S, M...>> {
  using type = S;
};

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

template <class T>
std::string describe_type(core::TypeCatalog& catalog) {
  return catalog.describe<T>();
}

template <class T>
ArgSpec arg_spec(std::string_view key) {
  if constexpr (IsOptional<T>::value)
    return ArgSpec{key, &describe_type<typename T::value_type>, true};
  else
    return ArgSpec{key, &describe_type<T>, false};
}

// The type of a body's reply: a listing is the array of its items.
template <class T>
struct ReplyType {
  static std::string describe(core::TypeCatalog& catalog) { return catalog.describe<T>(); }
};
template <class T>
struct ReplyType<Listing<T>> {
  static std::string describe(core::TypeCatalog& catalog) { return "array<" + catalog.describe<T>() + ">"; }
};
template <class T>
struct ReplyType<WrittenListing<T>> {
  static std::string describe(core::TypeCatalog& catalog) { return "array<" + catalog.describe<T>() + ">"; }
};
template <class S>
struct ReplyType<WrittenJson<S>> {
  static std::string describe(core::TypeCatalog& catalog) {
    return catalog.describe<std::optional<core::DeclaredJson<S>>>();
  }
};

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

template <class T>
std::expected<T, std::string> decode_param(std::string_view command, const Arg<T>& a, const Payload& p) {
  return decode_arg<T>(command, a.key, p);
}

template <class S, class... M>
std::expected<S, std::string> decode_param(std::string_view command, const ArgGroup<S, M...>& g, const Payload& p) {
  S out{};
  std::string error;
  bool ok = std::apply(
      [&](const auto&... m) {
        return ([&] {
          using V = std::remove_cvref_t<decltype(out.*(m.ptr))>;
          auto r = decode_arg<V>(command, m.key, p);
          if (!r) {
            error = std::move(r.error());
            return false;
          }
          out.*(m.ptr) = std::move(*r);
          return true;
        }() && ...);
      },
      g.members);
  if (!ok) return std::unexpected(std::move(error));
  return out;
}

template <class T>
void add_specs(std::vector<ArgSpec>& out, const Arg<T>& a) {
  out.push_back(arg_spec<T>(a.key));
}
template <class S, class... M>
void add_specs(std::vector<ArgSpec>& out, const ArgGroup<S, M...>& g) {
  std::apply(
      [&](const auto&... m) { (out.push_back(arg_spec<std::remove_cvref_t<decltype(S{}.*(m.ptr))>>(m.key)), ...); },
      g.members);
}
template <class... P>
std::vector<ArgSpec> arg_specs(const P&... params) {
  std::vector<ArgSpec> out;
  (add_specs(out, params), ...);
  return out;
}

}  // namespace detail

template <class F, class... P>
Command command(std::string_view name, Mode mode, F body, P... params) {
  using R = std::invoke_result_t<F, const App&, typename ParamOf<P>::type...>;
  static_assert(IsResult<R>::value, "a command body takes (const App&, parameters...) and returns core::Result<R>");
  return Command{name, mode,
                 [name, body, params = std::make_tuple(params...)](const App& app, const Payload& p) -> Answer {
                   return [&]<std::size_t... I>(std::index_sequence<I...>)->Answer {
                     std::tuple<std::optional<typename ParamOf<P>::type>...> values;
                     std::string error;
                     bool ok = ([&] {
                       auto r = detail::decode_param(name, std::get<I>(params), p);
                       if (!r) {
                         error = std::move(r.error());
                         return false;
                       }
                       std::get<I>(values).emplace(std::move(*r));
                       return true;
                     }() && ...);
                     if (!ok) return Answer{false, nlohmann::json(error)};
                     if constexpr (IsListing<typename R::value_type>::value) {
                       auto result = std::invoke(body, app, std::move(*std::get<I>(values))...);
                       if (p.written && result) return Answer{true, nullptr, write_listing(std::move(*result))};
                       return detail::answer_of(to_reply(std::move(result)));
                     } else if constexpr (IsWrittenListing<typename R::value_type>::value) {
                       auto result = std::invoke(body, app, std::move(*std::get<I>(values))...);
                       if (!result) return detail::answer_of(Reply(std::unexpected(std::move(result.error()))));
                       if (p.written) return Answer{true, nullptr, result->text()};
                       using L = Listing<typename R::value_type::Item>;
                       return detail::answer_of(to_reply(core::Result<L>(L{result->items()})));
                     } else if constexpr (IsWrittenJson<typename R::value_type>::value) {
                       auto result = std::invoke(body, app, std::move(*std::get<I>(values))...);
                       if (!result) return detail::answer_of(Reply(std::unexpected(std::move(result.error()))));
                       if (result->text.empty()) return Answer{true, nullptr};
                       if (p.written) {
                         std::vector<std::string> text;
                         text.push_back(std::move(result->text));
                         return Answer{true, nullptr, std::move(text)};
                       }
                       auto value = nlohmann::json::parse(result->text, nullptr, false);
                       return Answer{true, value.is_discarded() ? nlohmann::json(nullptr) : std::move(value)};
                     } else if constexpr (WrittenFromValue<typename R::value_type>::value) {
                       auto result = std::invoke(body, app, std::move(*std::get<I>(values))...);
                       if (p.written && result) return written_answer(*result);
                       return detail::answer_of(to_reply(std::move(result)));
                     } else {
                       return detail::answer_of(to_reply(std::invoke(body, app, std::move(*std::get<I>(values))...)));
                     }
                   }
                   (std::index_sequence_for<P...>{});
                 },
                 detail::arg_specs(params...), &ReplyType<typename R::value_type>::describe};
}

}  // namespace mv::lib
