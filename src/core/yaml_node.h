#pragma once

// The YAML document tree as the reader sees it: every scalar keeps its text, quoting style and
// tag; mappings keep their entries in document order, repeated keys included; every node keeps
// the position where it starts. Aliases are already followed (the anchored node is copied).

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mv::core {

// 1-based line and column within the text given to the reader.
struct Mark {
  std::uint32_t line = 1;
  std::uint32_t column = 1;
  bool operator==(const Mark&) const = default;
};

// " at line L column C", or nothing for line 1 column 1.
std::string mark_suffix(const Mark& m);

enum class ScalarStyle : std::uint8_t { Plain, SingleQuoted, DoubleQuoted, Literal, Folded };

// The full forms of the standard tags, as the parser resolves "!!int" and the like.
inline constexpr std::string_view kTagNull = "tag:yaml.org,2002:null";
inline constexpr std::string_view kTagBool = "tag:yaml.org,2002:bool";
inline constexpr std::string_view kTagInt = "tag:yaml.org,2002:int";
inline constexpr std::string_view kTagFloat = "tag:yaml.org,2002:float";
inline constexpr std::string_view kTagStr = "tag:yaml.org,2002:str";

struct YamlNode {
  enum class Kind : std::uint8_t { Scalar, Sequence, Mapping };

  Kind kind = Kind::Scalar;
  ScalarStyle style = ScalarStyle::Plain;
  std::string text;  // scalar text as parsed (escapes undone, blocks folded)
  std::string tag;   // empty when untagged; "tag:yaml.org,2002:…" for "!!…"; "!x" for local tags
  Mark mark;
  // Sequence: the items. Mapping: keys and values alternating (key 0, value 0, key 1, …).
  std::vector<YamlNode> children;

  bool is_scalar() const { return kind == Kind::Scalar; }
  bool is_sequence() const { return kind == Kind::Sequence; }
  bool is_mapping() const { return kind == Kind::Mapping; }
  std::size_t entry_count() const { return children.size() / 2; }
  const YamlNode& key(std::size_t i) const { return children[2 * i]; }
  const YamlNode& value(std::size_t i) const { return children[2 * i + 1]; }

  // A plain scalar without text (a key followed by nothing).
  bool is_empty_plain() const { return kind == Kind::Scalar && style == ScalarStyle::Plain && text.empty(); }
  // A tag written with a single "!" and a name ("!foo"), which no standard type resolves.
  bool has_local_tag() const { return tag.size() > 1 && tag[0] == '!'; }
};

// The first document of a YAML text.
struct YamlDocument {
  std::optional<YamlNode> root;  // none: the text holds no document (empty, blank, comments)
  Mark end;                      // where the text ends (the position of an empty text's problem)
  bool more_documents = false;   // something other than the stream's end follows the document
};

inline constexpr std::size_t kYamlDepthLimit = 128;

// Reads the first document of `text` (UTF-8). Fails with the parser's own description and
// position for syntax errors, "unknown anchor at …", "recursion limit exceeded at …" (more than
// 128 nested collections), "repetition limit exceeded" (aliases followed more than 100 times the
// number of events of the document).
std::expected<YamlDocument, std::string> parse_yaml_document(std::string_view text);

// The same, but a text with a second document fails with "deserializing from YAML containing
// more than one document is not supported", and a text without a document gives no node.
std::expected<std::optional<YamlNode>, std::string> parse_yaml_single(std::string_view text);

inline constexpr std::string_view kMoreThanOneDocument =
    "deserializing from YAML containing more than one document is not supported";
inline constexpr std::string_view kEofWhileParsing = "EOF while parsing a value";

}  // namespace mv::core
