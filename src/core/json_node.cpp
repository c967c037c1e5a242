#include "core/json_node.h"

#include "core/json_util.h"

namespace mv::core {

namespace {

constexpr std::string_view kRecursionLimit = "recursion limit exceeded";

bool has_bom(std::string_view text) { return text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF"; }

// The library's message without its "[json.exception.parse_error.101] parse error at line 1,
// column 5: " prefix; a value followed by more text is "trailing characters".
std::string parse_error_text(const nlohmann::detail::exception& ex) {
  std::string s = ex.what();
  if (!s.empty() && s[0] == '[') {
    auto close = s.find("] ");
    if (close != std::string::npos) s.erase(0, close + 2);
  }
  if (s.starts_with("parse error")) {
    auto colon = s.find(": ");
    if (colon != std::string::npos) s.erase(0, colon + 2);
  }
  if (s.find("expected end of input") != std::string::npos) return "trailing characters";
  return s;
}

// Line and column of a byte offset (the number of bytes read), counted as the JSON reader
// reports them: the line of the last byte read and its column from 1.
class LineIndex {
 public:
  explicit LineIndex(std::string_view text) : text_(text) {}
  Mark at(std::size_t offset) {
    if (offset < offset_) {
      offset_ = 0;
      line_ = 1;
      line_start_ = 0;
    }
    offset = std::min(offset, text_.size());
    for (; offset_ < offset; ++offset_) {
      if (text_[offset_] == '\n') {
        ++line_;
        line_start_ = offset_ + 1;
      }
    }
    return Mark{static_cast<std::uint32_t>(line_), static_cast<std::uint32_t>(offset - line_start_)};
  }

 private:
  std::string_view text_;
  std::size_t offset_ = 0;
  std::size_t line_ = 1;
  std::size_t line_start_ = 0;
};

// An input iterator over the text that tells how far the parser has read.
struct CountingIter {
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;
  const char* p = nullptr;
  const char** cursor = nullptr;
  reference operator*() const { return *p; }
  CountingIter& operator++() {
    ++p;
    if (cursor) *cursor = p;
    return *this;
  }
  CountingIter operator++(int) {
    CountingIter old = *this;
    ++*this;
    return old;
  }
  bool operator==(const CountingIter& o) const { return p == o.p; }
};

bool is_number_char(char c) { return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'; }

// Builds a JsonNode tree from the parser's events, with positions.
class NodeBuilder {
 public:
  using number_integer_t = nlohmann::json::number_integer_t;
  using number_unsigned_t = nlohmann::json::number_unsigned_t;
  using number_float_t = nlohmann::json::number_float_t;
  using string_t = nlohmann::json::string_t;
  using binary_t = nlohmann::json::binary_t;

  NodeBuilder(std::string_view text, const char** cursor) : text_(text), cursor_(cursor), lines_(text) {}

  bool null() { return leaf(nlohmann::json(nullptr), read()); }
  bool boolean(bool v) { return leaf(nlohmann::json(v), read()); }
  bool number_integer(number_integer_t v) { return leaf(nlohmann::json(v), number_end()); }
  bool number_unsigned(number_unsigned_t v) { return leaf(nlohmann::json(v), number_end()); }
  bool number_float(number_float_t v, const string_t&) { return leaf(nlohmann::json(v), number_end()); }
  bool string(string_t& v) { return leaf(nlohmann::json(std::move(v)), read()); }
  bool binary(binary_t&) { return leaf(nlohmann::json(nullptr), read()); }
  bool start_object(std::size_t) { return open(JsonNode::Kind::Object); }
  bool key(string_t& k) {
    pending_key_ = std::move(k);
    pending_key_mark_ = lines_.at(read());
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(JsonNode::Kind::Array); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
    error_ = parse_error_text(ex) + json_position(lines_.at(position));
    return false;
  }

  std::string error_;
  JsonNode root_;

 private:
  std::size_t read() const { return static_cast<std::size_t>(*cursor_ - text_.data()); }
  // The lexer reads one byte past a number; the number ends before it.
  std::size_t number_end() const {
    std::size_t r = read();
    if (r > 0 && r <= text_.size() && !is_number_char(text_[r - 1])) --r;
    return r;
  }
  void attach(JsonNode n) {
    JsonNode& parent = *stack_.back();
    if (parent.kind == JsonNode::Kind::Object) {
      parent.keys.push_back(std::move(pending_key_));
      parent.key_marks.push_back(pending_key_mark_);
    }
    parent.children.push_back(std::move(n));
  }
  bool leaf(nlohmann::json v, std::size_t at) {
    JsonNode n;
    n.scalar = std::move(v);
    n.mark = lines_.at(at);
    if (stack_.empty()) root_ = std::move(n);
    else attach(std::move(n));
    return true;
  }
  bool open(JsonNode::Kind kind) {
    std::size_t r = read();
    if (stack_.size() >= kJsonDepthLimit) {
      error_ = std::string(kRecursionLimit) + json_position(lines_.at(r));
      return false;
    }
    JsonNode n;
    n.kind = kind;
    n.scalar = nullptr;
    n.mark = lines_.at(r > 0 ? r - 1 : 0);
    if (stack_.empty()) {
      root_ = std::move(n);
      stack_.push_back(&root_);
    } else {
      attach(std::move(n));
      stack_.push_back(&stack_.back()->children.back());
    }
    return true;
  }
  bool close() {
    stack_.back()->end = lines_.at(read());
    stack_.pop_back();
    return true;
  }

  std::string_view text_;
  const char** cursor_;
  LineIndex lines_;
  std::vector<JsonNode*> stack_;
  std::string pending_key_;
  Mark pending_key_mark_{0, 0};
};

// The library's tree builder with the nesting limit.
template <class J>
class LimitedDom : public nlohmann::detail::json_sax_dom_parser<J> {
 public:
  using Base = nlohmann::detail::json_sax_dom_parser<J>;
  LimitedDom(J& result, std::string_view text) : Base(result, false), lines_(text) {}
  bool start_object(std::size_t n) {
    if (++depth_ > kJsonDepthLimit) return limit();
    return Base::start_object(n);
  }
  bool end_object() {
    --depth_;
    return Base::end_object();
  }
  bool start_array(std::size_t n) {
    if (++depth_ > kJsonDepthLimit) return limit();
    return Base::start_array(n);
  }
  bool end_array() {
    --depth_;
    return Base::end_array();
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
    error_ = parse_error_text(ex) + json_position(lines_.at(position));
    return false;
  }
  std::string error_;

 private:
  LineIndex lines_;
  bool limit() {
    error_ = std::string(kRecursionLimit);
    return false;
  }
  std::size_t depth_ = 0;
};

template <class J>
std::expected<J, std::string> parse_generic(std::string_view text) {
  if (has_bom(text)) return std::unexpected(std::string("expected value at line 1 column 1"));
  J result;
  LimitedDom<J> sax(result, text);
  bool ok = false;
  try {
    ok = J::sax_parse(text.begin(), text.end(), &sax);
  } catch (const std::exception& ex) {
    return std::unexpected(std::string(ex.what()));
  }
  if (!ok) return std::unexpected(sax.error_.empty() ? std::string("invalid JSON") : sax.error_);
  return result;
}

}  // namespace

std::expected<JsonNode, std::string> parse_json_node(std::string_view text) {
  if (has_bom(text)) return std::unexpected(std::string("expected value at line 1 column 1"));
  const char* cursor = text.data();
  NodeBuilder sax(text, &cursor);
  bool ok = false;
  try {
    CountingIter first{text.data(), &cursor};
    CountingIter last{text.data() + text.size(), nullptr};
    ok = nlohmann::json::sax_parse(first, last, &sax);
  } catch (const std::exception& ex) {
    return std::unexpected(std::string(ex.what()));
  }
  if (!ok) return std::unexpected(sax.error_.empty() ? std::string("invalid JSON") : sax.error_);
  return std::move(sax.root_);
}

std::expected<nlohmann::json, std::string> parse_json_text(std::string_view text) {
  return parse_generic<nlohmann::json>(text);
}

std::expected<nlohmann::ordered_json, std::string> parse_ordered_json_text(std::string_view text) {
  return parse_generic<nlohmann::ordered_json>(text);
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

std::string describe_json_node(const JsonNode& n) {
  if (n.is_array()) return "sequence";
  if (n.is_object()) return "map";
  return describe_json_value(n.scalar);
}

}  // namespace mv::core
