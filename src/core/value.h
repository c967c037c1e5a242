#pragma once

// The generic YAML value: null, boolean, 64-bit integer, float, text, sequence, or mapping
// whose keys are values and whose entries keep the order in which they were read or inserted.
// The same scalar resolver decides how the reader types a plain scalar and when the YAML
// writer must quote a text (core/yaml_emit.h), so what the writer leaves plain reads back as
// the same text.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/yaml_node.h"

namespace mv::core {

class Value {
 public:
  enum class Kind : std::uint8_t { Null, Bool, Int, UInt, Float, String, Sequence, Mapping };
  using Sequence = std::vector<Value>;
  using Entry = std::pair<Value, Value>;
  using Mapping = std::vector<Entry>;

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(int i) { set_signed(i); }
  Value(long i) { set_signed(i); }
  Value(long long i) { set_signed(i); }
  Value(unsigned i) : v_(static_cast<std::uint64_t>(i)) {}
  Value(unsigned long i) : v_(static_cast<std::uint64_t>(i)) {}
  Value(unsigned long long i) : v_(static_cast<std::uint64_t>(i)) {}
  Value(double d) : v_(d) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(Sequence s) : v_(std::move(s)) {}
  Value(Mapping m) : v_(std::move(m)) {}
  static Value sequence() { return Value(Sequence{}); }
  static Value mapping() { return Value(Mapping{}); }

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool is_null() const { return kind() == Kind::Null; }
  bool is_bool() const { return kind() == Kind::Bool; }
  // Int holds negative numbers only; every number from 0 up is UInt.
  bool is_integer() const { return kind() == Kind::Int || kind() == Kind::UInt; }
  bool is_float() const { return kind() == Kind::Float; }
  bool is_number() const { return is_integer() || is_float(); }
  bool is_string() const { return kind() == Kind::String; }
  bool is_sequence() const { return kind() == Kind::Sequence; }
  bool is_mapping() const { return kind() == Kind::Mapping; }

  bool as_bool() const { return std::get<bool>(v_); }
  std::int64_t as_int() const { return std::get<std::int64_t>(v_); }
  std::uint64_t as_uint() const { return std::get<std::uint64_t>(v_); }
  // Any number as a double.
  double as_double() const;
  const std::string& as_string() const { return std::get<std::string>(v_); }
  std::string& as_string() { return std::get<std::string>(v_); }
  const Sequence& as_sequence() const { return std::get<Sequence>(v_); }
  Sequence& as_sequence() { return std::get<Sequence>(v_); }
  const Mapping& as_mapping() const { return std::get<Mapping>(v_); }
  Mapping& as_mapping() { return std::get<Mapping>(v_); }

  // Mapping: the value of the first entry whose key is the text `key`, or null.
  const Value* find(std::string_view key) const;
  // Mapping: replaces the value of the entry with that key, or appends the entry.
  void set(Value key, Value value);
  // Sequence: appends. Mapping: appends an entry (repeats allowed).
  void push_back(Value v) { as_sequence().push_back(std::move(v)); }
  void append(Value key, Value value) { as_mapping().emplace_back(std::move(key), std::move(value)); }

  // Structural equality; floats compare by value, and NaN equals NaN.
  friend bool operator==(const Value& a, const Value& b);

 private:
  void set_signed(long long i) {
    if (i < 0)
      v_ = static_cast<std::int64_t>(i);
    else
      v_ = static_cast<std::uint64_t>(i);
  }
  std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string, Sequence, Mapping> v_;
};

// ---- Scalar resolution (the YAML core rules as this system reads them) -------------------

bool is_null_form(std::string_view s);                    // "~", "null", "Null", "NULL" (not "")
std::optional<bool> parse_yaml_bool(std::string_view s);  // true/True/TRUE, false/False/FALSE
// "0" followed by more digits, after an optional sign: text in YAML 1.2, never a number.
bool digits_but_not_number(std::string_view s);
std::optional<std::uint64_t> parse_yaml_unsigned(std::string_view s);
std::optional<std::int64_t> parse_yaml_negative(std::string_view s);
// .inf/.Inf/.INF (+), -.inf…, .nan…, or a finite decimal number; leading zeros allowed.
std::optional<double> parse_yaml_float(std::string_view s);

// The value of an untagged plain scalar: null for "" and the null forms, booleans, integers,
// floats (except 0-led digit runs), else the text. Fails only for an integer beyond 64 bits
// that fits 128 bits ("invalid type: integer `N` as u128, expected any value").
std::expected<Value, std::string> resolve_plain_scalar(std::string_view s);

// True when the text, written as a plain scalar, would read back as something other than
// this same text (or is a 0-led digit run): the writer single-quotes such texts.
bool plain_text_needs_quotes(std::string_view s);

// How a reader names a value it did not expect: "unit value", "boolean `true`",
// "integer `5`", "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string describe_value(const Value& v);
// The same for a YAML node, resolving a scalar as a general value would.
std::string describe_node(const YamlNode& n);

// ---- Reading a node as a general value ----------------------------------------------------

// Where a reader is: the key path of the value being read ("companies[0].name").
struct ReadPath {
  std::string path;
  // "path: problem at line L column C" (path and position left out where they don't apply).
  std::string at(const Mark& m, std::string_view problem) const;
  std::string at(std::string_view problem) const;  // path only
};

// RAII step into a mapping key or a sequence index of a ReadPath.
class PathStep {
 public:
  PathStep(ReadPath& p, std::string_view key);
  PathStep(ReadPath& p, std::size_t index);
  ~PathStep() { p_.path.resize(saved_); }
  PathStep(const PathStep&) = delete;
  PathStep& operator=(const PathStep&) = delete;

 private:
  ReadPath& p_;
  std::size_t saved_;
};

// A node as a general value. Local tags fail with "untagged and internally tagged enums do not
// support enum input"; standard tags type their scalar or fail with "invalid value: …"; an
// over-long integer fails as `resolve_plain_scalar` says. Mappings may repeat keys here; use
// `find_duplicate_entry` to refuse them.
std::expected<Value, std::string> value_from_node(const YamlNode& n, ReadPath& path);
// "duplicate entry with key \"a\"" for the first mapping (at any depth) that repeats a key.
std::optional<std::string> find_duplicate_entry(const Value& v);

// ---- Generic entry points ----------------------------------------------------------------

// One YAML document as a general value; a repeated key in any mapping fails with the
// "duplicate entry" message; an empty document fails with "EOF while parsing a value".
std::expected<Value, std::string> parse_yaml_value(std::string_view yaml);
// One YAML document as a generic JSON value (objects sorted, a repeated key keeps its last
// value, scalar keys become their text). Used where files are read without their record type.
std::expected<nlohmann::json, std::string> parse_yaml_json(std::string_view yaml);

// ---- JSON conventions ----------------------------------------------------------------------

// Mapping → object in the mapping's order (ordered_json) or sorted (json); a repeated key keeps
// its last value; a key that is not a text is written as its YAML text. NaN and infinities stay
// floats (the JSON writers print them as null).
nlohmann::ordered_json value_to_ordered_json(const Value& v);
nlohmann::json value_to_json(const Value& v);
// The name a mapping key gets in a JSON object: a text as it is, any other key as its YAML text.
std::string mapping_key_text(const Value& key);
// JSON → value of the same kind; objects become mappings in the object's order.
Value value_from_json(const nlohmann::json& j);
Value value_from_json(const nlohmann::ordered_json& j);

}  // namespace mv::core
