#pragma once

// A JSON document as a record reader needs it: object members in document order with
// repeated keys kept (so a record can refuse a field given twice), scalars as JSON values.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/value.h"

namespace mv::core {

struct JsonNode {
  enum class Kind : std::uint8_t { Scalar, Array, Object };
  Kind kind = Kind::Scalar;
  nlohmann::json scalar;           // null, boolean, number or string when Scalar
  std::vector<JsonNode> children;  // Array: items; Object: member values
  std::vector<std::string> keys;   // Object: keys[i] names children[i]
  // Positions where reading stood, for nodes read from a text (line 0: no position): `mark`
  // when the value had been read (a collection: just before its opening bracket), `end` after
  // a collection's closing bracket, `key_marks[i]` after the i-th key.
  Mark mark{0, 0};
  Mark end{0, 0};
  std::vector<Mark> key_marks;

  bool is_array() const { return kind == Kind::Array; }
  bool is_object() const { return kind == Kind::Object; }
  bool is_null() const { return kind == Kind::Scalar && scalar.is_null(); }
};

inline constexpr std::size_t kJsonDepthLimit = 128;

// The one reader of JSON text. Keeps member order and repeated keys; refuses a byte-order mark,
// trailing text and more than `depth_limit` nested arrays and objects. Messages name the
// problem and where reading stopped: "trailing comma at line 3 column 5", "EOF while parsing a
// value at line 1 column 0", "recursion limit exceeded at line 1 column 129".
std::expected<JsonNode, std::string> parse_json_node(std::string_view text, std::size_t depth_limit = kJsonDepthLimit);

// The same text as a generic value (members sorted, a repeated key keeps its last value), with
// the same messages; a value nested too deep is told as "recursion limit exceeded".
std::expected<nlohmann::json, std::string> parse_json_text(std::string_view text,
                                                           std::size_t depth_limit = kJsonDepthLimit);
std::expected<nlohmann::ordered_json, std::string> parse_ordered_json_text(std::string_view text);

// The text after one leading UTF-8 byte-order mark, if it has one. Files people may have saved
// with another editor (vault and settings files) and service replies are read without it, as
// they always were; command arguments and record files keep refusing it.
std::string_view without_bom(std::string_view text);

// A request frame of the page or host wire ({"cmd":…,"args":…}): read at any depth, because each
// argument's nesting is checked where its command is known and refused naming the argument.
// None when the frame is no JSON text.
std::optional<nlohmann::json> parse_json_frame(std::string_view text);

// A parsed value as a node (members in the value's order, which for nlohmann::json is sorted).
JsonNode json_node_from(const nlohmann::json& j);
// A node as a generic JSON value (a repeated key keeps its last value).
nlohmann::json json_from_node(const JsonNode& n);
// A node as a YAML value of the same kind; mappings keep the node's order and repeats.
Value value_from_json_node(const JsonNode& n);

// " at line L column C" for a position from a text, nothing otherwise.
std::string json_position(const Mark& m);
// "invalid type: <found>, expected <expected>" at the node's position.
std::string json_node_invalid_type(const JsonNode& n, std::string_view expected);

// "null", "boolean `true`", "integer `5`", "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string describe_json_node(const JsonNode& n);

}  // namespace mv::core
