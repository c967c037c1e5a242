#include "core/json_node.h"

#include "core/json_util.h"

namespace mv::core {

namespace {

constexpr std::string_view kRecursionLimit = "recursion limit exceeded";

std::string parse_error_text(const nlohmann::detail::exception& ex) {
  std::string s = ex.what();
  // Drop the library's "[json.exception.parse_error.101] " prefix.
  if (!s.empty() && s[0] == '[') {
    auto close = s.find("] ");
    if (close != std::string::npos) s.erase(0, close + 2);
  }
  return s;
}

bool has_bom(std::string_view text) { return text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF"; }

// Builds a JsonNode tree from the parser's events.
class NodeBuilder {
 public:
  using number_integer_t = nlohmann::json::number_integer_t;
  using number_unsigned_t = nlohmann::json::number_unsigned_t;
  using number_float_t = nlohmann::json::number_float_t;
  using string_t = nlohmann::json::string_t;
  using binary_t = nlohmann::json::binary_t;

  bool null() { return leaf(nlohmann::json(nullptr)); }
  bool boolean(bool v) { return leaf(nlohmann::json(v)); }
  bool number_integer(number_integer_t v) { return leaf(nlohmann::json(v)); }
  bool number_unsigned(number_unsigned_t v) { return leaf(nlohmann::json(v)); }
  bool number_float(number_float_t v, const string_t&) { return leaf(nlohmann::json(v)); }
  bool string(string_t& v) { return leaf(nlohmann::json(std::move(v))); }
  bool binary(binary_t&) { return leaf(nlohmann::json(nullptr)); }
  bool start_object(std::size_t) { return open(JsonNode::Kind::Object); }
  bool key(string_t& k) {
    pending_key_ = std::move(k);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(JsonNode::Kind::Array); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    error_ = parse_error_text(ex);
    return false;
  }

  std::string error_;
  JsonNode root_;

 private:
  bool place(JsonNode n) {
    if (stack_.empty()) {
      root_ = std::move(n);
      return true;
    }
    JsonNode& parent = *stack_.back();
    if (parent.kind == JsonNode::Kind::Object) parent.keys.push_back(std::move(pending_key_));
    parent.children.push_back(std::move(n));
    return true;
  }
  bool leaf(nlohmann::json v) {
    JsonNode n;
    n.scalar = std::move(v);
    return place(std::move(n));
  }
  bool open(JsonNode::Kind kind) {
    if (stack_.size() >= kJsonDepthLimit) {
      error_ = std::string(kRecursionLimit);
      return false;
    }
    JsonNode n;
    n.kind = kind;
    n.scalar = nullptr;
    if (stack_.empty()) {
      root_ = std::move(n);
      stack_.push_back(&root_);
    } else {
      JsonNode& parent = *stack_.back();
      if (parent.kind == JsonNode::Kind::Object) parent.keys.push_back(std::move(pending_key_));
      parent.children.push_back(std::move(n));
      stack_.push_back(&parent.children.back());
    }
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }

  std::vector<JsonNode*> stack_;
  std::string pending_key_;
};

// The library's tree builder with the nesting limit.
template <class J>
class LimitedDom : public nlohmann::detail::json_sax_dom_parser<J> {
 public:
  using Base = nlohmann::detail::json_sax_dom_parser<J>;
  explicit LimitedDom(J& result) : Base(result, false) {}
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
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    error_ = parse_error_text(ex);
    return false;
  }
  std::string error_;

 private:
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
  LimitedDom<J> sax(result);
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
  NodeBuilder sax;
  bool ok = false;
  try {
    ok = nlohmann::json::sax_parse(text.begin(), text.end(), &sax);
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

std::string describe_json_node(const JsonNode& n) {
  if (n.is_array()) return "sequence";
  if (n.is_object()) return "map";
  return describe_json_value(n.scalar);
}

}  // namespace mv::core
