#include "core/value_json_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>

#include "core/json_util.h"
#include "core/slices.h"
#include "core/text.h"

namespace mv::core {

namespace {

void append_quoted(std::string& out, std::string_view s) {
  out += '"';
  append_json_escaped(out, s);
  out += '"';
}

bool texts_valid(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::String:
      return is_valid_utf8(v.as_string());
    case Value::Kind::Sequence:
      return std::all_of(v.as_sequence().begin(), v.as_sequence().end(), texts_valid);
    case Value::Kind::Mapping:
      return std::all_of(v.as_mapping().begin(), v.as_mapping().end(), [](const Value::Entry& e) {
        return (e.first.is_string() ? is_valid_utf8(e.first.as_string()) : is_valid_utf8(mapping_key_text(e.first))) &&
               texts_valid(e.second);
      });
    default:
      return true;
  }
}

// Writes values whose texts are valid UTF-8 into the pieces.
class PieceWriter {
 public:
  explicit PieceWriter(std::vector<std::string>& pieces) : out_(pieces) {
    if (out_.empty()) out_.emplace_back();
  }

  void value(Value& v) {
    switch (v.kind()) {
      case Value::Kind::Null:
        tail() += "null";
        return;
      case Value::Kind::Bool:
        tail() += v.as_bool() ? "true" : "false";
        return;
      case Value::Kind::Int:
        number(v.as_int());
        return;
      case Value::Kind::UInt:
        number(v.as_uint());
        return;
      case Value::Kind::Float: {
        const double d = v.as_double();
        tail() += std::isfinite(d) ? format_double(d) : "null";
        return;
      }
      case Value::Kind::String:
        take_json_string(out_, std::move(v.as_string()));
        return;
      case Value::Kind::Sequence:
        sequence(v.as_sequence(), 0, v.as_sequence().size());
        return;
      case Value::Kind::Mapping:
        mapping(v.as_mapping());
        return;
    }
  }

  // The items [from, to) with commas before all but the first of the sequence, each released once
  // written; brackets around the whole sequence when it is all of it.
  void items(Value::Sequence& items, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      if (i != 0) tail() += ',';
      value(items[i]);
      items[i] = Value();
    }
  }

 private:
  std::string& tail() { return out_.back(); }

  template <class N>
  void number(N n) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    tail().append(buf, r.ptr);
  }

  void sequence(Value::Sequence& seq, std::size_t from, std::size_t to) {
    tail() += '[';
    items(seq, from, to);
    tail() += ']';
  }

  // As a JSON object holds the entries: sorted by the bytes of their names, the last of
  // entries with the same name kept.
  void mapping(Value::Mapping& m) {
    std::vector<std::string> names;  // the names of keys that are not texts
    names.reserve(m.size());
    std::vector<std::pair<std::string_view, Value*>> entries;
    entries.reserve(m.size());
    for (auto& [k, item] : m) {
      if (k.is_string()) {
        entries.emplace_back(k.as_string(), &item);
      } else {
        names.push_back(mapping_key_text(k));
        entries.emplace_back(names.back(), &item);
      }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    tail() += '{';
    bool first = true;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i + 1 < entries.size() && entries[i + 1].first == entries[i].first) continue;
      if (!first) tail() += ',';
      first = false;
      append_quoted(tail(), entries[i].first);
      tail() += ':';
      value(*entries[i].second);
    }
    tail() += '}';
  }

  std::vector<std::string>& out_;
};

}  // namespace

void take_json_string(std::vector<std::string>& pieces, std::string&& s) {
  if (s.size() < kOwnPieceText) {
    append_quoted(pieces.back(), s);
    return;
  }
  // The escaped text outgrows the text by `growth` bytes. Once the first `head` bytes are
  // escaped elsewhere, the rest can be escaped from front to back into the same buffer,
  // starting at its beginning: what is written never overtakes what is still to be read, since
  // the escapes of the rest add at most `growth` bytes.
  const std::size_t n = s.size();
  const std::size_t head = std::min(n, json_escape_growth(s));
  pieces.back() += '"';
  append_json_escaped(pieces.back(), std::string_view(s).substr(0, head));
  if (head == n) {
    pieces.back() += '"';
    return;
  }
  char* d = s.data();
  std::size_t read = head, written = 0;
  char escape[6];
  while (read != n) {
    const char* special = find_json_escape(d + read, d + n);
    const auto run = static_cast<std::size_t>(special - (d + read));
    std::memmove(d + written, d + read, run);
    written += run;
    read += run;
    if (read == n) break;
    const std::size_t len = write_json_escape(static_cast<unsigned char>(d[read]), escape);
    ++read;
    std::memcpy(d + written, escape, len);
    written += len;
  }
  s.resize(written);
  pieces.push_back(std::move(s));
  pieces.emplace_back("\"");
}

std::optional<std::vector<std::string>> take_json_text(Value& v) {
  if (!texts_valid(v)) return std::nullopt;
  std::vector<std::string> out(1);
  if (!v.is_sequence() || v.as_sequence().size() < kParallelItems) {
    PieceWriter(out).value(v);
    return out;
  }
  Value::Sequence& items = v.as_sequence();
  const std::size_t slices = slice_count(items.size(), kParallelItems);
  std::vector<std::vector<std::string>> parts(slices);
  for_each_slice(items.size(), slices, [&](std::size_t k, std::size_t from, std::size_t to) {
    PieceWriter(parts[k]).items(items, from, to);
  });
  out.front() = "[";
  for (auto& part : parts)
    for (auto& piece : part) out.push_back(std::move(piece));
  out.emplace_back("]");
  return out;
}

}  // namespace mv::core
