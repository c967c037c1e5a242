/*
 * Reads JSON text through one cursor that moves forward, in two styles that share the same state.
 * A caller can step through a record or an array piece by piece, or take a value whole, which runs
 * a recursive descent that builds a JSON tree. Both styles use the same separator logic, and the
 * cursor, the nesting depth and the stack of open containers have to stay in step. After opening a
 * record, the caller alternates next_key with one value read until no key comes back; arrays work
 * the same way with next_element. A failure does not put the cursor back, so a reader that has
 * returned an error should be abandoned.
 */
#include "modules/tracking/json_pull.h"

#include <charconv>

#include "core/json_util.h"
#include "core/text.h"

namespace mv::tracking {

namespace {

// Compared after the count is raised, so the 127th open container passes and the 128th fails. This
// also bounds the recursion of parse_value, which goes one call deeper per container.
constexpr std::size_t kMaxDepth = 127;

bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string JsonPull::error(std::string_view message) const {
  std::size_t line = 1;
  std::size_t column = 0;
  const std::size_t end = pos_ < text_.size() ? pos_ : text_.size();
  for (std::size_t i = 0; i < end; ++i) {
    if (text_[i] == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  return std::string(message) + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

void JsonPull::skip_ws() {
  while (!at_end() && is_ws(text_[pos_])) ++pos_;
}

// Counts one more open container. The caller must push a mark on started_ straight after success,
// because separator_or_end later lowers the depth and pops the mark together.
JsonPull::R<void> JsonPull::enter() {
  if (++depth_ > kMaxDepth) return std::unexpected(error("recursion limit exceeded"));
  return {};
}

JsonPull::R<void> JsonPull::begin_record(std::string_view name) {
  skip_ws();
  if (at_end()) return std::unexpected(error("EOF while parsing a value"));
  if (text_[pos_] != '{') {
    // The unexpected value is read to its end first. Malformed text is therefore reported as a
    // syntax error, and a well-formed value of the wrong type can be described in the message,
    // with the position just after it.
    auto v = parse_value();
    if (!v) return std::unexpected(std::move(v.error()));
    return std::unexpected(error(core::json_invalid_type(*v, "struct " + std::string(name))));
  }
  ++pos_;
  if (auto ok = enter(); !ok) return ok;
  // '0' means that nothing has been read in this container yet; separator_or_end turns it into '1'
  // at the first member, and from then on a comma is required.
  started_.push_back('0');
  return {};
}

JsonPull::R<void> JsonPull::begin_array() {
  skip_ws();
  if (at_end()) return std::unexpected(error("EOF while parsing a value"));
  if (text_[pos_] != '[') {
    auto v = parse_value();
    if (!v) return std::unexpected(std::move(v.error()));
    return std::unexpected(error(core::json_invalid_type(*v, "a sequence")));
  }
  ++pos_;
  if (auto ok = enter(); !ok) return ok;
  started_.push_back('0');
  return {};
}

// Before a member or element: the container's end, or (after the first) a comma.
JsonPull::R<void> JsonPull::separator_or_end(char close, bool& more) {
  skip_ws();
  if (at_end()) return std::unexpected(error(close == '}' ? "EOF while parsing an object" : "EOF while parsing a list"));
  // Needs an open container, as back() on an empty string is undefined. Calls must therefore
  // follow a successful begin or the opening branch of parse_value.
  const bool first = started_.back() == '0';
  // Testing for the end before the comma lets both "[]" and "[1]" close here. Closing undoes the
  // opening: the depth and the mark go together, so the enclosing container's own mark is on top
  // again.
  if (text_[pos_] == close) {
    ++pos_;
    --depth_;
    started_.pop_back();
    more = false;
    return {};
  }
  if (!first) {
    if (text_[pos_] != ',') {
      return std::unexpected(error(close == '}' ? "expected `,` or `}`" : "expected `,` or `]`"));
    }
    ++pos_;
    skip_ws();
    // For "[1,]" the comma has been consumed and the bracket follows, which is refused here. If
    // the text ends after the comma, this still succeeds and the read that follows reports the
    // EOF.
    if (!at_end() && text_[pos_] == close) return std::unexpected(error("trailing comma"));
  }
  started_.back() = '1';
  more = true;
  return {};
}

// Leaves the cursor after the colon, so the next call must read that member's value. Repeated keys
// are returned like others; refusing them is up to the caller, which has duplicate_field for the
// message.
JsonPull::R<std::optional<std::string>> JsonPull::next_key() {
  bool more = false;
  if (auto ok = separator_or_end('}', more); !ok) return std::unexpected(std::move(ok.error()));
  if (!more) return std::optional<std::string>();
  skip_ws();
  if (at_end()) return std::unexpected(error("EOF while parsing an object"));
  if (text_[pos_] != '"') return std::unexpected(error("key must be a string"));
  auto key = parse_string();
  if (!key) return std::unexpected(std::move(key.error()));
  skip_ws();
  if (at_end()) return std::unexpected(error("EOF while parsing an object"));
  if (text_[pos_] != ':') return std::unexpected(error("expected `:`"));
  ++pos_;
  return std::optional<std::string>(std::move(*key));
}

JsonPull::R<bool> JsonPull::next_element() {
  bool more = false;
  if (auto ok = separator_or_end(']', more); !ok) return std::unexpected(std::move(ok.error()));
  return more;
}

JsonPull::R<nlohmann::json> JsonPull::any_value() { return parse_value(); }

JsonPull::R<std::string> JsonPull::string_value() {
  // The conversion runs after the whole value is consumed, so a type error carries the position
  // behind the value. The other typed readers below follow the same pattern.
  auto v = parse_value();
  if (!v) return std::unexpected(std::move(v.error()));
  auto s = core::json_to_string(*v);
  if (!s) return std::unexpected(error(s.error()));
  return s;
}

JsonPull::R<std::optional<std::string>> JsonPull::optional_string() {
  auto v = parse_value();
  if (!v) return std::unexpected(std::move(v.error()));
  if (v->is_null()) return std::optional<std::string>();
  auto s = core::json_to_string(*v);
  if (!s) return std::unexpected(error(s.error()));
  return std::optional<std::string>(std::move(*s));
}

JsonPull::R<std::uint64_t> JsonPull::u64_value() {
  auto v = parse_value();
  if (!v) return std::unexpected(std::move(v.error()));
  auto n = core::json_to_u64(*v);
  if (!n) return std::unexpected(error(n.error()));
  return *n;
}

JsonPull::R<std::uint32_t> JsonPull::u32_value() {
  auto v = parse_value();
  if (!v) return std::unexpected(std::move(v.error()));
  auto n = core::json_to_u32(*v);
  if (!n) return std::unexpected(error(n.error()));
  return *n;
}

JsonPull::R<void> JsonPull::finish() {
  skip_ws();
  if (!at_end()) return std::unexpected(error("trailing characters"));
  return {};
}

// Reads one value of whatever kind, choosing by its first character, and stops right behind it
// without looking at what follows.
JsonPull::R<nlohmann::json> JsonPull::parse_value() {
  skip_ws();
  if (at_end()) return std::unexpected(error("EOF while parsing a value"));
  const char c = text_[pos_];
  auto literal = [&](std::string_view word, nlohmann::json value) -> R<nlohmann::json> {
    // Compares just the length of the word, so "nullx" yields null here and the x is rejected by
    // the next separator check or by finish. Near the end of the text substr returns a shorter
    // piece, which simply does not match.
    if (text_.substr(pos_, word.size()) != word) return std::unexpected(error("expected value"));
    pos_ += word.size();
    return value;
  };
  switch (c) {
    case 'n':
      return literal("null", nullptr);
    case 't':
      return literal("true", true);
    case 'f':
      return literal("false", false);
    case '"': {
      auto s = parse_string();
      if (!s) return std::unexpected(std::move(s.error()));
      return nlohmann::json(std::move(*s));
    }
    case '[': {
      // From here the loop relies on separator_or_end to close the array, which also undoes the
      // depth and the mark set now.
      ++pos_;
      if (auto ok = enter(); !ok) return std::unexpected(std::move(ok.error()));
      started_.push_back('0');
      nlohmann::json arr = nlohmann::json::array();
      for (;;) {
        bool more = false;
        if (auto ok = separator_or_end(']', more); !ok) return std::unexpected(std::move(ok.error()));
        if (!more) return arr;
        auto v = parse_value();
        if (!v) return v;
        arr.push_back(std::move(*v));
      }
    }
    case '{': {
      ++pos_;
      if (auto ok = enter(); !ok) return std::unexpected(std::move(ok.error()));
      started_.push_back('0');
      nlohmann::json obj = nlohmann::json::object();
      for (;;) {
        auto key = next_key();
        if (!key) return std::unexpected(std::move(key.error()));
        // An absent key means that the closing brace was consumed. A member whose key is the empty
        // string still has a value in the optional and is stored.
        if (!*key) return obj;
        auto v = parse_value();
        if (!v) return v;
        obj[std::move(**key)] = std::move(*v);  // a repeated key keeps its last value
      }
    }
    default:
      if (c == '-' || is_digit(c)) return parse_number();
      return std::unexpected(error("expected value"));
  }
}

// Walks the JSON number grammar first, since from_chars alone would accept forms that JSON
// forbids, such as leading zeros. The checked span is then converted.
JsonPull::R<nlohmann::json> JsonPull::parse_number() {
  const std::size_t start = pos_;
  if (text_[pos_] == '-') ++pos_;
  if (at_end() || !is_digit(text_[pos_])) return std::unexpected(error("invalid number"));
  // A leading zero must stand alone: "0" and "0.5" pass, "012" fails.
  if (text_[pos_] == '0') {
    ++pos_;
    if (!at_end() && is_digit(text_[pos_])) return std::unexpected(error("invalid number"));
  } else {
    while (!at_end() && is_digit(text_[pos_])) ++pos_;
  }
  bool integral = true;
  if (!at_end() && text_[pos_] == '.') {
    integral = false;
    ++pos_;
    if (at_end() || !is_digit(text_[pos_])) return std::unexpected(error("invalid number"));
    while (!at_end() && is_digit(text_[pos_])) ++pos_;
  }
  if (!at_end() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    integral = false;
    ++pos_;
    if (!at_end() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    if (at_end() || !is_digit(text_[pos_])) return std::unexpected(error("invalid number"));
    while (!at_end() && is_digit(text_[pos_])) ++pos_;
  }
  const char* first = text_.data() + start;
  const char* last = text_.data() + pos_;
  // Whole numbers stay exact while they fit: negatives as signed 64-bit, others as unsigned
  // 64-bit. One that does not fit falls through to double, so 18446744073709551616, one past the
  // unsigned maximum, loses its integer type but is still accepted.
  if (integral) {
    if (*first == '-') {
      std::int64_t i = 0;
      auto r = std::from_chars(first, last, i);
      if (r.ec == std::errc() && r.ptr == last) return nlohmann::json(i);
    } else {
      std::uint64_t u = 0;
      auto r = std::from_chars(first, last, u);
      if (r.ec == std::errc() && r.ptr == last) return nlohmann::json(u);
    }
  }
  double d = 0;
  auto r = std::from_chars(first, last, d);
  // A magnitude that double cannot hold, such as 1e400, is an error rather than infinity.
  if (r.ec == std::errc::result_out_of_range) return std::unexpected(error("number out of range"));
  if (r.ec != std::errc() || r.ptr != last) return std::unexpected(error("invalid number"));
  return nlohmann::json(d);
}

// Must be called with the cursor on the opening quote, which is skipped unchecked. Returns the
// decoded text and leaves the cursor behind the closing quote.
JsonPull::R<std::string> JsonPull::parse_string() {
  ++pos_;  // opening quote
  std::string out;
  for (;;) {
    if (at_end()) return std::unexpected(error("EOF while parsing a string"));
    const char c = text_[pos_];
    if (c == '"') {
      ++pos_;
      // Raw bytes are copied unchecked above, so the finished string is validated once as a whole.
      if (!core::is_valid_utf8(out)) return std::unexpected(error("invalid unicode code point"));
      return out;
    }
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and non-ASCII
    // text would be taken for control characters.
    if (static_cast<unsigned char>(c) < 0x20) {
      return std::unexpected(error("control character (\\u0000-\\u001F) found while parsing a string"));
    }
    if (c != '\\') {
      out.push_back(c);
      ++pos_;
      continue;
    }
    ++pos_;
    if (at_end()) return std::unexpected(error("EOF while parsing a string"));
    const char e = text_[pos_++];
    switch (e) {
      case '"': out.push_back('"'); break;
      case '\\': out.push_back('\\'); break;
      case '/': out.push_back('/'); break;
      case 'b': out.push_back('\b'); break;
      case 'f': out.push_back('\f'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 'u': {
        auto read_hex = [&]() -> std::optional<char32_t> {
          // The length is checked before the four digits are read, and the cursor advances only
          // when all four are valid.
          if (pos_ + 4 > text_.size()) return std::nullopt;
          char32_t v = 0;
          for (int i = 0; i < 4; ++i) {
            const int h = hex_value(text_[pos_ + static_cast<std::size_t>(i)]);
            if (h < 0) return std::nullopt;
            v = (v << 4) | static_cast<char32_t>(h);
          }
          pos_ += 4;
          return v;
        };
        auto cp = read_hex();
        if (!cp) return std::unexpected(error("invalid escape"));
        if (*cp >= 0xDC00 && *cp <= 0xDFFF) return std::unexpected(error("lone trailing surrogate in hex escape"));
        // Characters above U+FFFF are written as two escapes, a high and a low half, which are
        // joined here. For D83D and DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A half without
        // its partner is refused.
        if (*cp >= 0xD800 && *cp <= 0xDBFF) {
          if (text_.substr(pos_, 2) != "\\u") return std::unexpected(error("lone leading surrogate in hex escape"));
          pos_ += 2;
          auto low = read_hex();
          if (!low) return std::unexpected(error("invalid escape"));
          if (*low < 0xDC00 || *low > 0xDFFF) return std::unexpected(error("lone leading surrogate in hex escape"));
          *cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
        }
        core::append_utf8(out, *cp);
        break;
      }
      default:
        return std::unexpected(error("invalid escape"));
    }
  }
}

}  // namespace mv::tracking
