/*
 * Turns YAML text into Value trees and converts those to and from JSON. parse_yaml_value and
 * parse_yaml_json parse a document into nodes, and value_from_node walks these recursively,
 * sending untagged plain scalars through resolve_plain_scalar. A ReadPath travels along the walk,
 * extended by a PathStep per child, so that an error can name where it arose. The scalar parsers
 * also serve plain_text_needs_quotes, so a change to what counts as a number or a null affects
 * reading and quoting together.
 */
#include "core/value.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <map>

#include "core/json_util.h"
#include "core/yaml_emit.h"

namespace mv::core {

// ---- Value ---------------------------------------------------------------------------------

double Value::as_double() const {
  // Integers beyond 2^53 in magnitude may be rounded, and a value that is not a number gives 0.0,
  // which the result alone does not tell apart from a real zero.
  switch (kind()) {
    case Kind::Int:
      return static_cast<double>(as_int());
    case Kind::UInt:
      return static_cast<double>(as_uint());
    case Kind::Float:
      return std::get<double>(v_);
    default:
      return 0.0;
  }
}

// Linear search that looks at string keys only: "1" does not find an integer key 1. The pointer
// leads into the mapping's own storage, so it must not be kept across a set that may append.
const Value* Value::find(std::string_view key) const {
  if (!is_mapping()) return nullptr;
  for (const auto& [k, v] : as_mapping())
    if (k.is_string() && k.as_string() == key) return &v;
  return nullptr;
}

// A key that is already there keeps its position and only its value changes; a new key goes to the
// end, so insertion order is preserved.
void Value::set(Value key, Value value) {
  auto& m = as_mapping();
  for (auto& [k, v] : m) {
    if (k == key) {
      v = std::move(value);
      return;
    }
  }
  m.emplace_back(std::move(key), std::move(value));
}

bool operator==(const Value& a, const Value& b) {
  // Different kinds are never equal, so a Float 1.0 does not match an integer 1, either here or as
  // a mapping key.
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Value::Kind::Null:
      return true;
    case Value::Kind::Bool:
      return a.as_bool() == b.as_bool();
    case Value::Kind::Int:
      return a.as_int() == b.as_int();
    case Value::Kind::UInt:
      return a.as_uint() == b.as_uint();
    case Value::Kind::Float: {
      double x = a.as_double(), y = b.as_double();
      // NaN counts as equal to NaN, unlike in plain floating-point comparison. Without this, set
      // would append a second NaN key and find_duplicate_entry would miss a repeated one.
      return x == y || (std::isnan(x) && std::isnan(y));
    }
    case Value::Kind::String:
      return a.as_string() == b.as_string();
    case Value::Kind::Sequence:
      return a.as_sequence() == b.as_sequence();
    case Value::Kind::Mapping:
      // Entries are compared in order, so two mappings with the same entries in a different order
      // are unequal.
      return a.as_mapping() == b.as_mapping();
  }
  return false;
}

// ---- Scalar resolution ---------------------------------------------------------------------

bool is_null_form(std::string_view s) { return s == "~" || s == "null" || s == "Null" || s == "NULL"; }

// Only these six spellings are booleans; "yes", "on" or "tRUE" give nullopt and end up as strings.
std::optional<bool> parse_yaml_bool(std::string_view s) {
  if (s == "true" || s == "True" || s == "TRUE") return true;
  if (s == "false" || s == "False" || s == "FALSE") return false;
  return std::nullopt;
}

// True for a run of digits with a superfluous leading zero, after at most one sign: "007" and
// "-01" qualify, while "0", "0.5" and "0x1F" do not. The number parsers use it to leave such text
// a string, which keeps its zeros.
bool digits_but_not_number(std::string_view s) {
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
  if (s.size() <= 1 || s[0] != '0') return false;
  for (char c : s.substr(1))
    if (c < '0' || c > '9') return false;
  return true;
}

namespace {

using u128 = unsigned __int128;

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // Larger than any radix in use, so the single test d >= radix in parse_digits also rejects
  // characters that are no digits at all.
  return 99;
}

// Digits of one radix, at least one, nothing else; the magnitude if it fits `max`.
std::optional<u128> parse_digits(std::string_view s, int radix, u128 max) {
  if (s.empty()) return std::nullopt;
  u128 v = 0;
  for (char c : s) {
    int d = digit_value(c);
    if (d >= radix) return std::nullopt;
    // Tests for overflow before multiplying, since v * radix + d could wrap. With a max of 255 and
    // radix 10, v = 25 accepts the digit 5 (250 / 10 = 25) but refuses 6 (249 / 10 = 24).
    if (v > (max - static_cast<u128>(d)) / static_cast<u128>(radix)) return std::nullopt;
    v = v * static_cast<u128>(radix) + static_cast<u128>(d);
  }
  return v;
}

bool starts_with_sign(std::string_view s) { return !s.empty() && (s[0] == '+' || s[0] == '-'); }

// Unsigned integer forms: optional "+", then 0x/0o/0b digits or decimal digits without a
// leading zero.
std::optional<u128> parse_unsigned_forms(std::string_view s, u128 max) {
  std::string_view unpositive = s;
  if (!s.empty() && s[0] == '+') {
    unpositive = s.substr(1);
    // Only one sign may stand in front: "+-5" and "++5" are not numbers.
    if (starts_with_sign(unpositive)) return std::nullopt;
  }
  static constexpr std::pair<std::string_view, int> prefixes[] = {{"0x", 16}, {"0o", 8}, {"0b", 2}};
  for (auto [prefix, radix] : prefixes) {
    if (unpositive.starts_with(prefix)) {
      auto rest = unpositive.substr(2);
      if (starts_with_sign(rest)) return std::nullopt;
      // A failure here falls through to the decimal attempt, which fails as well because the
      // prefix letter is no decimal digit. Prefixes are matched in lower case only, so "0X1F" is
      // not an integer.
      if (auto v = parse_digits(rest, radix, max)) return v;
    }
  }
  if (starts_with_sign(unpositive)) return std::nullopt;
  // Takes s with its sign, which digits_but_not_number strips itself, so "+007" is refused just
  // like "007".
  if (digits_but_not_number(s)) return std::nullopt;
  return parse_digits(unpositive, 10, max);
}

// Negative integer forms: "-" then 0x/0o/0b digits or decimal digits; the magnitude.
std::optional<u128> parse_negative_forms(std::string_view s, u128 max_magnitude) {
  if (s.empty() || s[0] != '-') return std::nullopt;
  auto rest = s.substr(1);
  static constexpr std::pair<std::string_view, int> prefixes[] = {{"0x", 16}, {"0o", 8}, {"0b", 2}};
  for (auto [prefix, radix] : prefixes) {
    if (rest.starts_with(prefix)) {
      if (auto v = parse_digits(rest.substr(2), radix, max_magnitude)) return v;
    }
  }
  if (digits_but_not_number(s)) return std::nullopt;
  // A second sign needs no check of its own: in "--5" the remaining "-" is no digit and
  // parse_digits refuses it.
  return parse_digits(rest, 10, max_magnitude);
}

std::string u128_text(u128 v) {
  if (v == 0) return "0";
  std::string out;
  while (v > 0) {
    // The remainder yields the lowest digit first, so each digit goes in at the front.
    out.insert(out.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  }
  return out;
}

// A decimal number: optional sign, digits with optional fraction (or a fraction alone), and
// an optional exponent.
bool is_decimal_form(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t int_digits = 0, frac_digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++int_digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++frac_digits;
  }
  // At least one digit is needed on either side of the point: "5." and ".5" pass, "." and "+" do
  // not.
  if (int_digits + frac_digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp_digits;
    // An exponent letter must be followed by digits, so "1e" and "1e+" are not numbers.
    if (exp_digits == 0) return false;
  }
  return i == s.size();
}

// The decimal exponent of the leading significant digit (1.0 → 0, 12 → 1, 0.05 → -2), for
// telling an overflow from an underflow; nullopt when every digit is zero.
std::optional<long long> leading_exponent(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  long long pos = 0;  // digits before the point seen so far
  bool in_frac = false;
  std::optional<long long> lead;
  long long frac_index = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '.') {
      in_frac = true;
      continue;
    }
    if (c == 'e' || c == 'E') break;
    if (!in_frac) {
      // A lead of 0 marks a first significant digit before the point; pos then counts the integer
      // digits from there on. Leads found in the fraction are -1 or lower, so the two cases cannot
      // be confused.
      if (c != '0' && !lead) lead = 0, pos = 0;
      if (lead) ++pos;
    } else {
      ++frac_index;
      if (c != '0' && !lead) lead = -frac_index;
    }
  }
  if (!lead) return std::nullopt;
  long long base = *lead == 0 ? pos - 1 : *lead;
  long long exp = 0;
  if (i < s.size()) {
    auto e = s.substr(i + 1);
    bool neg = !e.empty() && e[0] == '-';
    if (!e.empty() && (e[0] == '+' || e[0] == '-')) e.remove_prefix(1);
    for (char c : e) {
      exp = exp * 10 + (c - '0');
      // Stops before a very long exponent can overflow exp. By then it is far outside the range of
      // a double, and only its sign and rough size matter to the caller.
      if (exp > 100000) break;
    }
    if (neg) exp = -exp;
  }
  // For "12e400" the base is 1 and the exponent 400, giving 401; "0.05e-400" gives -2 - 400 =
  // -402.
  return base + exp;
}

}  // namespace

std::optional<std::uint64_t> parse_yaml_unsigned(std::string_view s) {
  auto v = parse_unsigned_forms(s, std::numeric_limits<std::uint64_t>::max());
  if (!v) return std::nullopt;
  return static_cast<std::uint64_t>(*v);
}

std::optional<std::int64_t> parse_yaml_negative(std::string_view s) {
  // The magnitude of the smallest int64 is 2^63, one more than the largest positive value.
  u128 max_mag = static_cast<u128>(std::numeric_limits<std::int64_t>::max()) + 1;
  auto v = parse_negative_forms(s, max_mag);
  if (!v) return std::nullopt;
  // 2^63 does not fit a positive int64, so casting and then negating would not work for this one
  // magnitude.
  if (*v == max_mag) return std::numeric_limits<std::int64_t>::min();
  return -static_cast<std::int64_t>(*v);
}

std::optional<double> parse_yaml_float(std::string_view s) {
  std::string_view unpositive = s;
  // std::from_chars accepts no leading "+", so it is taken off here. The infinity forms may carry
  // it, but the NaN forms are compared with s and may not.
  if (!s.empty() && s[0] == '+') {
    unpositive = s.substr(1);
    if (starts_with_sign(unpositive)) return std::nullopt;
  }
  if (unpositive == ".inf" || unpositive == ".Inf" || unpositive == ".INF")
    return std::numeric_limits<double>::infinity();
  if (s == "-.inf" || s == "-.Inf" || s == "-.INF") return -std::numeric_limits<double>::infinity();
  if (s == ".nan" || s == ".NaN" || s == ".NAN") return std::numeric_limits<double>::quiet_NaN();
  // Checked before from_chars, which would also accept words such as "inf" and "nan" that are
  // plain strings here.
  if (!is_decimal_form(unpositive)) return std::nullopt;
  double d = 0.0;
  auto res = std::from_chars(unpositive.data(), unpositive.data() + unpositive.size(), d);
  // from_chars reports overflow and underflow with the same code, so the exponent decides: "1e400"
  // is refused and stays a string, "1e-400" becomes 0.0 and "-1e-400" becomes -0.0.
  if (res.ec == std::errc::result_out_of_range) {
    auto lead = leading_exponent(unpositive);
    if (lead && *lead > 0) return std::nullopt;  // too large: not finite
    d = (!unpositive.empty() && unpositive[0] == '-') ? -0.0 : 0.0;
  } else if (res.ec != std::errc() || res.ptr != unpositive.data() + unpositive.size()) {
    return std::nullopt;
  }
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

namespace {

// The integer of a plain scalar, if it is one: a value, an over-long error, or nothing.
std::optional<std::expected<Value, std::string>> resolve_int(std::string_view s) {
  // The outer optional is empty when the text is no integer. An integer that fits 128 bits but not
  // 64 gives an error: 18446744073709551616, which is 2^64, is refused and not rounded to a float.
  // One too wide even for 128 bits counts as no integer here, so resolve_plain_scalar goes on to
  // try it as a float.
  if (auto u = parse_yaml_unsigned(s)) return Value(static_cast<unsigned long long>(*u));
  if (auto i = parse_yaml_negative(s)) return Value(static_cast<long long>(*i));
  u128 max128 = ~static_cast<u128>(0);
  if (auto big = parse_unsigned_forms(s, max128))
    return std::unexpected("invalid type: integer `" + u128_text(*big) + "` as u128, expected any value");
  if (auto neg = parse_negative_forms(s, static_cast<u128>(1) << 127))
    return std::unexpected("invalid type: integer `-" + u128_text(*neg) + "` as i128, expected any value");
  return std::nullopt;
}

}  // namespace

// The order decides the kind: null, boolean, integer, float, then string as the fallback. Integers
// must come before floats, because parse_yaml_float would accept "12" too. An error arises only
// from resolve_int.
std::expected<Value, std::string> resolve_plain_scalar(std::string_view s) {
  if (s.empty() || is_null_form(s)) return Value();
  if (auto b = parse_yaml_bool(s)) return Value(*b);
  if (auto i = resolve_int(s)) return std::move(*i);
  // from_chars would read "007" as 7.0, so text with superfluous zeros skips the float attempt and
  // stays a string.
  if (!digits_but_not_number(s))
    if (auto f = parse_yaml_float(s)) return Value(*f);
  return Value(std::string(s));
}

// True when the text, written without quotes, could be read as something other than this string.
// Only scalar resolution is tested, not characters that YAML syntax gives a meaning, such as "#".
bool plain_text_needs_quotes(std::string_view s) {
  if (s.empty() || is_null_form(s) || parse_yaml_bool(s)) return true;
  if (digits_but_not_number(s)) return true;
  // The 128-bit limits also catch integers that resolve_plain_scalar would refuse with an error:
  // unquoted, such a string could not be read back at all.
  if (parse_unsigned_forms(s, ~static_cast<u128>(0)) || parse_negative_forms(s, static_cast<u128>(1) << 127))
    return true;
  if (parse_yaml_float(s)) return true;
  return false;
}

// ---- Descriptions --------------------------------------------------------------------------

std::string describe_value(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null:
      return "unit value";
    case Value::Kind::Bool:
      return std::string("boolean `") + (v.as_bool() ? "true" : "false") + "`";
    case Value::Kind::Int:
      return "integer `" + std::to_string(v.as_int()) + "`";
    case Value::Kind::UInt:
      return "integer `" + std::to_string(v.as_uint()) + "`";
    case Value::Kind::Float:
      return "floating point `" + format_double(v.as_double()) + "`";
    case Value::Kind::String:
      // dump adds the quotes and escapes. The replace handler puts U+FFFD for ill-formed UTF-8,
      // where the default handler would throw while an error text is being built.
      return "string " + nlohmann::json(v.as_string()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    case Value::Kind::Sequence:
      return "sequence";
    case Value::Kind::Mapping:
      return "map";
  }
  return "unit value";
}

// Describes a node as it would be read: a plain 5 is "integer `5`", a quoted one is a string.
// Tagged scalars are described by their text, whatever the tag.
std::string describe_node(const YamlNode& n) {
  if (n.is_sequence()) return "sequence";
  if (n.is_mapping()) return "map";
  if (n.style != ScalarStyle::Plain || !n.tag.empty()) return describe_value(Value(n.text));
  auto v = resolve_plain_scalar(n.text);
  // The only failure is an integer wider than 64 bits, which no Value can hold, so its text is
  // shown as written.
  if (!v) return "integer `" + n.text + "`";
  return describe_value(*v);
}

// ---- Paths ---------------------------------------------------------------------------------

std::string ReadPath::at(const Mark& m, std::string_view problem) const {
  std::string out;
  // The prefix appears only below the root: at path "items[2].name" the text starts
  // "items[2].name: ", at the root directly with the problem.
  if (!path.empty()) out = path + ": ";
  out += problem;
  out += mark_suffix(m);
  return out;
}

std::string ReadPath::at(std::string_view problem) const {
  std::string out;
  if (!path.empty()) out = path + ": ";
  out += problem;
  return out;
}

// saved_ takes the path's length before the body appends to it. The dot goes only between steps,
// so "a" and then "b" give "a.b" with no leading dot.
PathStep::PathStep(ReadPath& p, std::string_view key) : p_(p), saved_(p.path.size()) {
  if (!p.path.empty()) p.path += '.';
  p.path += key;
}

// Indexes count from 0 and take no dot: the first child of "items" is "items[0]".
PathStep::PathStep(ReadPath& p, std::size_t index) : p_(p), saved_(p.path.size()) {
  p.path += '[';
  p.path += std::to_string(index);
  p.path += ']';
}

// ---- Nodes as general values ---------------------------------------------------------------

namespace {

constexpr std::string_view kLocalTagMessage = "untagged and internally tagged enums do not support enum input";

// For the text abc and "an integer" this gives: invalid value: string "abc", expected an integer.
std::string invalid_value_text(const std::string& text, std::string_view expected) {
  return "invalid value: " + describe_value(Value(text)) + ", expected " + std::string(expected);
}

}  // namespace

// Builds the Value depth first and stops at the first error. A child's error is handed up as it
// is, because it already carries its own path and position. Repeated keys are kept here as
// separate entries; find_duplicate_entry looks for them afterwards.
std::expected<Value, std::string> value_from_node(const YamlNode& n, ReadPath& path) {
  if (n.has_local_tag()) return std::unexpected(path.at(n.mark, kLocalTagMessage));
  if (n.is_sequence()) {
    Value::Sequence items;
    items.reserve(n.children.size());
    for (std::size_t i = 0; i < n.children.size(); ++i) {
      PathStep step(path, i);
      auto v = value_from_node(n.children[i], path);
      if (!v) return v;
      items.push_back(std::move(*v));
    }
    return Value(std::move(items));
  }
  if (n.is_mapping()) {
    Value::Mapping entries;
    entries.reserve(n.entry_count());
    for (std::size_t i = 0; i < n.entry_count(); ++i) {
      // The key is read before its PathStep exists, so an error inside a key is reported at the
      // path of the mapping around it.
      auto k = value_from_node(n.key(i), path);
      if (!k) return k;
      // A key that is not a string appears in the path as its node's text, so 0x10 is shown as
      // 0x10 and not as 16.
      std::string key_text = k->is_string() ? k->as_string() : n.key(i).text;
      PathStep step(path, key_text);
      auto v = value_from_node(n.value(i), path);
      if (!v) return v;
      entries.emplace_back(std::move(*k), std::move(*v));
    }
    return Value(std::move(entries));
  }
  const std::string& t = n.text;
  // An explicit tag is looked at before the quoting style, so a quoted "5" tagged as an integer
  // becomes one. Text that does not fit its tag is an error and never falls back to a string.
  if (!n.tag.empty()) {
    if (n.tag == kTagBool) {
      if (auto b = parse_yaml_bool(t)) return Value(*b);
      return std::unexpected(path.at(n.mark, invalid_value_text(t, "a boolean")));
    }
    if (n.tag == kTagInt) {
      auto i = resolve_int(t);
      // Needs both levels: text that is no integer and an integer that is too wide end in the same
      // message.
      if (i && *i) return std::move(**i);
      return std::unexpected(path.at(n.mark, invalid_value_text(t, "an integer")));
    }
    if (n.tag == kTagFloat) {
      if (auto f = parse_yaml_float(t)) return Value(*f);
      return std::unexpected(path.at(n.mark, invalid_value_text(t, "a float")));
    }
    if (n.tag == kTagNull) {
      if (is_null_form(t)) return Value();
      return std::unexpected(path.at(n.mark, invalid_value_text(t, "null")));
    }
    return Value(t);  // !!str and every other standard or global tag: the text
  }
  // Quotes switch resolution off: a quoted "true" or "12" stays text.
  if (n.style != ScalarStyle::Plain) return Value(t);
  auto v = resolve_plain_scalar(t);
  // resolve_plain_scalar knows only the text, so path and position are added here.
  if (!v) return std::unexpected(path.at(n.mark, v.error()));
  return v;
}

namespace {

std::string duplicate_key_text(const Value& k) {
  switch (k.kind()) {
    case Value::Kind::String:
      return "duplicate entry with key " +
             nlohmann::json(k.as_string()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    case Value::Kind::Null:
      return "duplicate entry with null key";
    case Value::Kind::Bool:
      return std::string("duplicate entry with key ") + (k.as_bool() ? "true" : "false");
    case Value::Kind::Int:
      return "duplicate entry with key " + std::to_string(k.as_int());
    case Value::Kind::UInt:
      return "duplicate entry with key " + std::to_string(k.as_uint());
    case Value::Kind::Float:
      return "duplicate entry with key " + format_double(k.as_double());
    default:
      return "duplicate entry in YAML map";
  }
}

}  // namespace

// Searches depth first and returns the text for the first repeat it meets. In {a: {x: 1, x: 2}, a:
// 3} it reports x, because the first entry's contents are searched before the second entry is
// compared.
std::optional<std::string> find_duplicate_entry(const Value& v) {
  if (v.is_sequence()) {
    for (const auto& item : v.as_sequence())
      if (auto d = find_duplicate_entry(item)) return d;
  } else if (v.is_mapping()) {
    const auto& m = v.as_mapping();
    for (std::size_t i = 0; i < m.size(); ++i) {
      // Compares each key with those before it, so the cost grows with the square of the entry
      // count. Keys match by operator==, so 1 and "1" are different keys.
      for (std::size_t j = 0; j < i; ++j)
        if (m[j].first == m[i].first) return duplicate_key_text(m[i].first);
      // A key can itself be a sequence or mapping and hold a repeat.
      if (auto d = find_duplicate_entry(m[i].first)) return d;
      if (auto d = find_duplicate_entry(m[i].second)) return d;
    }
  }
  return std::nullopt;
}

// ---- Generic entry points ------------------------------------------------------------------

std::expected<Value, std::string> parse_yaml_value(std::string_view yaml) {
  // Errors come in a fixed order: syntax, no root node, the walk over the nodes, repeated keys,
  // and last a further document. A fault in the first document is therefore reported even when
  // more documents follow.
  auto doc = parse_yaml_document(yaml);
  if (!doc) return std::unexpected(std::move(doc.error()));
  if (!doc->root) return std::unexpected(std::string(kEofWhileParsing));
  ReadPath path;
  auto v = value_from_node(*doc->root, path);
  if (!v) return v;
  // The Value no longer holds positions, so a repeated key is reported at the root's mark, not at
  // its own line.
  if (auto d = find_duplicate_entry(*v)) return std::unexpected(path.at(doc->root->mark, *d));
  if (doc->more_documents) return std::unexpected(std::string(kMoreThanOneDocument));
  return v;
}

// Gives any key a text form, since JSON object keys must be strings. Sequences and mappings use
// their YAML flow form, and an empty string if that cannot be emitted.
std::string mapping_key_text(const Value& k) {
  if (k.is_string()) return k.as_string();
  if (k.is_null()) return "null";
  if (k.is_bool()) return k.as_bool() ? "true" : "false";
  if (k.kind() == Value::Kind::Int) return std::to_string(k.as_int());
  if (k.kind() == Value::Kind::UInt) return std::to_string(k.as_uint());
  if (k.is_float()) return yaml_float_text(k.as_double());
  auto text = emit_yaml_flow(k);
  return text ? *text : std::string();
}

namespace {

template <class J>
J to_json_impl(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null:
      return J(nullptr);
    case Value::Kind::Bool:
      return J(v.as_bool());
    case Value::Kind::Int:
      return J(v.as_int());
    case Value::Kind::UInt:
      return J(v.as_uint());
    case Value::Kind::Float:
      // Infinities and NaN are stored as they are; nlohmann writes them as null when the result is
      // dumped.
      return J(v.as_double());
    case Value::Kind::String:
      return J(v.as_string());
    case Value::Kind::Sequence: {
      J arr = J::array();
      for (const auto& item : v.as_sequence()) arr.push_back(to_json_impl<J>(item));
      return arr;
    }
    case Value::Kind::Mapping: {
      J obj = J::object();
      // Keys with the same text share one member and the later value wins: an integer key 1
      // followed by a string key "1" leaves only the second value.
      for (const auto& [k, item] : v.as_mapping()) obj[mapping_key_text(k)] = to_json_impl<J>(item);
      return obj;
    }
  }
  return J(nullptr);
}

template <class J>
Value from_json_impl(const J& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null:
      return Value();
    case nlohmann::json::value_t::boolean:
      return Value(j.template get<bool>());
    // Signed and unsigned numbers are read separately, because a uint64 above the int64 maximum
    // would not survive a signed read.
    case nlohmann::json::value_t::number_integer:
      return Value(static_cast<long long>(j.template get<std::int64_t>()));
    case nlohmann::json::value_t::number_unsigned:
      return Value(static_cast<unsigned long long>(j.template get<std::uint64_t>()));
    case nlohmann::json::value_t::number_float:
      return Value(j.template get<double>());
    case nlohmann::json::value_t::string:
      return Value(j.template get<std::string>());
    case nlohmann::json::value_t::array: {
      Value::Sequence items;
      items.reserve(j.size());
      for (const auto& item : j) items.push_back(from_json_impl(item));
      return Value(std::move(items));
    }
    case nlohmann::json::value_t::object: {
      Value::Mapping entries;
      entries.reserve(j.size());
      // Uses iterators because a range-for over a JSON object yields only the values, without
      // their keys.
      for (auto it = j.begin(); it != j.end(); ++it) entries.emplace_back(Value(it.key()), from_json_impl(it.value()));
      return Value(std::move(entries));
    }
    // Binary and discarded values have no counterpart in Value and become null.
    default:
      return Value();
  }
}

}  // namespace

// ordered_json keeps the entry order of the mapping, while nlohmann::json sorts its members by
// key.
nlohmann::ordered_json value_to_ordered_json(const Value& v) { return to_json_impl<nlohmann::ordered_json>(v); }
nlohmann::json value_to_json(const Value& v) { return to_json_impl<nlohmann::json>(v); }
Value value_from_json(const nlohmann::json& j) { return from_json_impl(j); }
Value value_from_json(const nlohmann::ordered_json& j) { return from_json_impl(j); }

// Takes the same route as parse_yaml_value but without find_duplicate_entry. Where the node tree
// holds a key twice, the later value replaces the earlier one during conversion, so a: 1 followed
// by a: 2 gives {"a": 2}.
std::expected<nlohmann::json, std::string> parse_yaml_json(std::string_view yaml) {
  auto doc = parse_yaml_document(yaml);
  if (!doc) return std::unexpected(std::move(doc.error()));
  if (!doc->root) return std::unexpected(std::string(kEofWhileParsing));
  ReadPath path;
  auto v = value_from_node(*doc->root, path);
  if (!v) return std::unexpected(std::move(v.error()));
  if (doc->more_documents) return std::unexpected(std::string(kMoreThanOneDocument));
  return value_to_json(*v);
}

}  // namespace mv::core
