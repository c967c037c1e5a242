/*
 * Turns JSON text into a JsonNode tree with a recursive descent reader, and converts between that
 * tree, nlohmann values and the YAML Value. In TextReader, document() reads one value, value()
 * picks a reader by the first character, and collection() calls value() again for its items. These
 * steps share one position that only moves forward, and the first error is handed up unchanged and
 * ends the read. Generic values are built from the finished tree, so both forms obey one grammar;
 * parse_json_frame alone uses the library's own parser.
 */
#include "core/json_node.h"

#include <charconv>

#include "core/json_util.h"
#include "core/text.h"

namespace mv::core {

namespace {

// parse_generic recognises the depth error by this prefix, so collection() must go on failing with
// the same constant.
constexpr std::string_view kRecursionLimit = "recursion limit exceeded";

bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads one JSON document into a node tree. Positions are counted as the messages tell them:
// the line of the reading point and the number of bytes read on that line.
class TextReader {
 public:
  // Only a view of the text is kept, so the text must outlive the reader. The position is never
  // reset: one reader serves one document() call.
  TextReader(std::string_view text, std::size_t depth_limit) : text_(text), limit_(depth_limit) {}

  std::expected<JsonNode, std::string> document() {
    JsonNode root;
    if (auto ok = value(root); !ok) return std::unexpected(std::move(ok.error()));
    skip_ws();
    if (!at_end()) {
      // Counts the offending byte as read, so the column names it: `1 2` fails at column 3. The
      // other `++pos_` steps just before a fail() do the same.
      ++pos_;
      return fail("trailing characters");
    }
    return root;
  }

 private:
  using Status = std::expected<void, std::string>;

  bool at_end() const { return pos_ >= text_.size(); }
  Mark here() const { return {static_cast<std::uint32_t>(line_), static_cast<std::uint32_t>(pos_ - line_start_)}; }
  std::unexpected<std::string> fail(std::string_view message) const {
    return std::unexpected(std::string(message) + json_position(here()));
  }
  void skip_ws() {
    while (!at_end() && is_ws(text_[pos_])) {
      // Lines are counted here alone. A raw newline inside a string is refused as a control
      // character, and one consumed by another step ends the read with an error.
      if (text_[pos_] == '\n') {
        ++line_;
        line_start_ = pos_ + 1;
      }
      ++pos_;
    }
  }

  // Expects a fresh node: the scalar readers set only `scalar` and `mark` and rely on the default
  // kind being Scalar.
  Status value(JsonNode& out) {
    skip_ws();
    if (at_end()) return fail("EOF while parsing a value");
    const char c = text_[pos_];
    switch (c) {
      case 'n':
        return literal("null", nullptr, out);
      case 't':
        return literal("true", true, out);
      case 'f':
        return literal("false", false, out);
      case '"': {
        std::string s;
        if (auto ok = string(s); !ok) return ok;
        out.scalar = std::move(s);
        out.mark = here();
        return {};
      }
      case '[':
        return collection(out, JsonNode::Kind::Array, ']');
      case '{':
        return collection(out, JsonNode::Kind::Object, '}');
      default:
        if (c == '-' || is_digit(c)) return number(out);
        ++pos_;
        return fail("expected value");
    }
  }

  // Nothing checks what follows the word. `nullx` reads as null here, and the caller then refuses
  // the `x`, at the top level as trailing characters.
  Status literal(std::string_view word, nlohmann::json v, JsonNode& out) {
    for (char w : word) {
      if (at_end()) return fail("EOF while parsing a value");
      if (text_[pos_++] != w) return fail("expected ident");
    }
    out.scalar = std::move(v);
    out.mark = here();
    return {};
  }

  Status collection(JsonNode& out, JsonNode::Kind kind, char close) {
    const bool object = kind == JsonNode::Kind::Object;
    out.kind = kind;
    out.mark = here();
    ++pos_;
    // Counts the collections now open. The limit bounds the stack used by value() and
    // collection(), which call each other, and by the recursive converters that later walk the
    // tree. An error leaves the count raised, which does no harm because the read is over.
    if (++depth_ > limit_) return fail(kRecursionLimit);
    for (bool first = true;; first = false) {
      skip_ws();
      if (at_end()) return fail(object ? "EOF while parsing an object" : "EOF while parsing a list");
      if (text_[pos_] == close) {
        ++pos_;
        --depth_;
        out.end = here();
        return {};
      }
      if (!first) {
        if (text_[pos_] != ',') {
          ++pos_;
          return fail(object ? "expected `,` or `}`" : "expected `,` or `]`");
        }
        ++pos_;
        skip_ws();
        // Caught here to give the message its own wording: without this check `[1,]` would go on
        // to value() and be told as "expected value".
        if (!at_end() && text_[pos_] == close) {
          ++pos_;
          return fail("trailing comma");
        }
      }
      if (object) {
        // Reached when the text ends after a comma. An array leaves that case to value(), which
        // reports a missing value.
        if (at_end()) return fail("EOF while parsing an object");
        if (text_[pos_] != '"') {
          ++pos_;
          return fail("key must be a string");
        }
        std::string key;
        if (auto ok = string(key); !ok) return ok;
        // Key, key mark and child are appended in step, so index i means the same member in all
        // three vectors. An error in between leaves them uneven, but document() then drops the
        // whole tree.
        out.keys.push_back(std::move(key));
        out.key_marks.push_back(here());
        skip_ws();
        if (at_end()) return fail("EOF while parsing an object");
        if (text_[pos_++] != ':') return fail("expected `:`");
      }
      out.children.emplace_back();
      // The reference stays good during the nested read, because that read grows the child's own
      // vectors and not this one.
      if (auto ok = value(out.children.back()); !ok) return ok;
    }
  }

  // Checks the JSON grammar by hand first, since from_chars alone would accept forms such as `01`
  // or `1.`; the conversion then runs over exactly the checked bytes.
  Status number(JsonNode& out) {
    const std::size_t start = pos_;
    auto digits = [&] {
      while (!at_end() && is_digit(text_[pos_])) ++pos_;
    };
    if (text_[pos_] == '-') ++pos_;
    if (at_end() || !is_digit(text_[pos_])) return fail("invalid number");
    if (text_[pos_] == '0') {
      ++pos_;
      if (!at_end() && is_digit(text_[pos_])) return fail("invalid number");
    } else {
      digits();
    }
    bool integral = true;
    if (!at_end() && text_[pos_] == '.') {
      integral = false;
      ++pos_;
      if (at_end() || !is_digit(text_[pos_])) return fail("invalid number");
      digits();
    }
    if (!at_end() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      integral = false;
      ++pos_;
      if (!at_end() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (at_end() || !is_digit(text_[pos_])) return fail("invalid number");
      digits();
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    out.mark = here();
    // A whole number is stored signed if it has a minus sign, else unsigned. One that fits neither
    // 64-bit type falls through to double: 18446744073709551616 is one past the unsigned range and
    // becomes a floating point value.
    if (integral) {
      if (*first == '-') {
        std::int64_t i = 0;
        if (auto r = std::from_chars(first, last, i); r.ec == std::errc() && r.ptr == last) {
          out.scalar = i;
          return {};
        }
      } else {
        std::uint64_t u = 0;
        if (auto r = std::from_chars(first, last, u); r.ec == std::errc() && r.ptr == last) {
          out.scalar = u;
          return {};
        }
      }
    }
    double d = 0;
    auto r = std::from_chars(first, last, d);
    // A number too large for a double, such as 1e400, is refused and does not become infinity.
    if (r.ec == std::errc::result_out_of_range) return fail("number out of range");
    if (r.ec != std::errc() || r.ptr != last) return fail("invalid number");
    out.scalar = d;
    return {};
  }

  // Reads all four digits or none: the position moves only on success, so an "invalid escape"
  // message points just after the `u`.
  std::optional<char32_t> hex4() {
    if (pos_ + 4 > text_.size()) return std::nullopt;
    char32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const int h = hex_value(text_[pos_ + i]);
      if (h < 0) return std::nullopt;
      v = (v << 4) | static_cast<char32_t>(h);
    }
    pos_ += 4;
    return v;
  }

  // Expects the position on the opening quote and `out` empty, since text is appended to it. Runs
  // without escapes are copied whole.
  Status string(std::string& out) {
    ++pos_;  // opening quote
    for (;;) {
      const std::size_t run = pos_;
      // The cast matters where char is signed: the bytes of non-ASCII UTF-8 would be negative
      // there and pass for control characters.
      while (!at_end() && text_[pos_] != '"' && text_[pos_] != '\\' && static_cast<unsigned char>(text_[pos_]) >= 0x20)
        ++pos_;
      out.append(text_.substr(run, pos_ - run));
      if (at_end()) return fail("EOF while parsing a string");
      const char c = text_[pos_];
      if (c == '"') {
        ++pos_;
        // The whole unescaped text is checked once, at the closing quote, so a bad byte is
        // reported at the end of its string.
        if (!is_valid_utf8(out)) return fail("invalid unicode code point");
        return {};
      }
      if (c != '\\') return fail("control character (\\u0000-\\u001F) found while parsing a string");
      ++pos_;
      if (at_end()) return fail("EOF while parsing a string");
      switch (text_[pos_++]) {
        case '"':
          out.push_back('"');
          break;
        case '\\':
          out.push_back('\\');
          break;
        case '/':
          out.push_back('/');
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'u': {
          auto cp = hex4();
          if (!cp) return fail("invalid escape");
          if (*cp >= 0xDC00 && *cp <= 0xDFFF) return fail("lone trailing surrogate in hex escape");
          if (*cp >= 0xD800 && *cp <= 0xDBFF) {
            // The position is at most the text's length here, so substr cannot throw; near the end
            // it returns less and the comparison fails.
            if (text_.substr(pos_, 2) != "\\u") return fail("lone leading surrogate in hex escape");
            pos_ += 2;
            auto low = hex4();
            if (!low) return fail("invalid escape");
            if (*low < 0xDC00 || *low > 0xDFFF) return fail("lone leading surrogate in hex escape");
            *cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
          }
          append_utf8(out, *cp);
          break;
        }
        default:
          return fail("invalid escape");
      }
    }
  }

  std::string_view text_;
  std::size_t limit_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  std::size_t line_start_ = 0;
  std::size_t depth_ = 0;
};

// Consumes the node, moving keys and scalars out. Assigning through the key lets a repeated one
// overwrite: `{"a":1,"a":2}` gives a = 2.
template <class J>
J generic_from_node(JsonNode&& n) {
  switch (n.kind) {
    case JsonNode::Kind::Array: {
      J arr = J::array();
      for (auto& c : n.children) arr.push_back(generic_from_node<J>(std::move(c)));
      return arr;
    }
    case JsonNode::Kind::Object: {
      J obj = J::object();
      for (std::size_t i = 0; i < n.children.size(); ++i)
        obj[std::move(n.keys[i])] = generic_from_node<J>(std::move(n.children[i]));
      return obj;
    }
    default:
      return J(std::move(n.scalar));
  }
}

// A whole value read as a generic value: a value too deep is told without a position.
template <class J>
std::expected<J, std::string> parse_generic(std::string_view text, std::size_t depth_limit) {
  auto node = TextReader(text, depth_limit).document();
  if (!node) {
    if (node.error().starts_with(kRecursionLimit)) return std::unexpected(std::string(kRecursionLimit));
    return std::unexpected(std::move(node.error()));
  }
  return generic_from_node<J>(std::move(*node));
}

}  // namespace

std::expected<JsonNode, std::string> parse_json_node(std::string_view text, std::size_t depth_limit) {
  return TextReader(text, depth_limit).document();
}

std::expected<nlohmann::json, std::string> parse_json_text(std::string_view text, std::size_t depth_limit) {
  return parse_generic<nlohmann::json>(text, depth_limit);
}

std::expected<nlohmann::ordered_json, std::string> parse_ordered_json_text(std::string_view text) {
  return parse_generic<nlohmann::ordered_json>(text, kJsonDepthLimit);
}

std::optional<nlohmann::json> parse_json_frame(std::string_view text) {
  // The library's reader keeps its own stack, so no depth can exhaust the thread's.
  auto j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  // With exceptions off, bad text comes back as a discarded value. The text `null` is a valid
  // frame and gives a JSON null, not an empty result.
  if (j.is_discarded()) return std::nullopt;
  return j;
}

JsonNode json_node_from(const nlohmann::json& j) {
  JsonNode n;
  if (j.is_array()) {
    n.kind = JsonNode::Kind::Array;
    n.children.reserve(j.size());
    for (const auto& item : j) n.children.push_back(json_node_from(item));
  } else if (j.is_object()) {
    n.kind = JsonNode::Kind::Object;
    n.children.reserve(j.size());
    n.keys.reserve(j.size());
    for (auto it = j.begin(); it != j.end(); ++it) {
      n.keys.push_back(it.key());
      n.children.push_back(json_node_from(it.value()));
    }
  } else {
    n.scalar = j;
  }
  return n;
}

// Copies and leaves the node usable, unlike generic_from_node. Every child of an object needs a
// key at the same index.
nlohmann::json json_from_node(const JsonNode& n) {
  switch (n.kind) {
    case JsonNode::Kind::Array: {
      nlohmann::json arr = nlohmann::json::array();
      for (const auto& c : n.children) arr.push_back(json_from_node(c));
      return arr;
    }
    case JsonNode::Kind::Object: {
      nlohmann::json obj = nlohmann::json::object();
      for (std::size_t i = 0; i < n.children.size(); ++i) obj[n.keys[i]] = json_from_node(n.children[i]);
      return obj;
    }
    default:
      return n.scalar;
  }
}

// Entries are appended without a lookup, which is how repeated keys survive. The node's marks are
// not passed on.
Value value_from_json_node(const JsonNode& n) {
  switch (n.kind) {
    case JsonNode::Kind::Array: {
      Value::Sequence items;
      items.reserve(n.children.size());
      for (const auto& c : n.children) items.push_back(value_from_json_node(c));
      return Value(std::move(items));
    }
    case JsonNode::Kind::Object: {
      Value::Mapping entries;
      entries.reserve(n.children.size());
      for (std::size_t i = 0; i < n.children.size(); ++i)
        entries.emplace_back(Value(n.keys[i]), value_from_json_node(n.children[i]));
      return Value(std::move(entries));
    }
    default:
      return value_from_json(n.scalar);
  }
}

std::string json_position(const Mark& m) {
  if (m.line == 0) return {};
  return " at line " + std::to_string(m.line) + " column " + std::to_string(m.column);
}

std::string json_node_invalid_type(const JsonNode& n, std::string_view expected) {
  return "invalid type: " + describe_json_node(n) + ", expected " + std::string(expected) + json_position(n.mark);
}

// The kind is asked first because the scalar of an array or object node stays null and would be
// described as "null".
std::string describe_json_node(const JsonNode& n) {
  if (n.is_array()) return "sequence";
  if (n.is_object()) return "map";
  return describe_json_value(n.scalar);
}

// The result points into the caller's buffer and is valid only as long as that is.
std::string_view without_bom(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return text;
}

}  // namespace mv::core
