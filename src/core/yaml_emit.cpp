/*
 * Writes a Value as YAML by walking it depth first and feeding libyaml one event per scalar and
 * per start or end of a collection. The emitter passes its output to a callback that gathers it in
 * a string, which is returned once the stream has ended. One flag, fixed at construction, chooses
 * block or flow layout for the whole document. The first event that fails stops the walk, and the
 * error replaces any partial output. Quoting a single text goes through the same path, so it
 * follows the same style rules.
 */
#include "core/yaml_emit.h"

#include <cmath>

#include <yaml.h>

#include "core/json_util.h"
#include "core/text.h"

namespace mv::core {

std::string yaml_float_text(double v) {
  if (std::isnan(v)) return ".nan";
  if (std::isinf(v)) return v > 0 ? ".inf" : "-.inf";
  return format_double(v);
}

namespace {

// libyaml hands over its buffer in chunks, so each is appended; returning 1 reports success, where
// 0 would make the emit call fail.
int write_handler(void* data, unsigned char* buffer, size_t size) {
  static_cast<std::string*>(data)->append(reinterpret_cast<const char*>(buffer), size);
  return 1;
}

class Emitter {
 public:
  explicit Emitter(bool flow) : flow_(flow) {
    yaml_emitter_initialize(&em_);
    yaml_emitter_set_output(&em_, &write_handler, &out_);
    // Lets non-ASCII characters through as they are instead of escaped; the width of -1 below
    // turns off the folding of long lines.
    yaml_emitter_set_unicode(&em_, 1);
    yaml_emitter_set_width(&em_, -1);
    yaml_emitter_set_indent(&em_, 2);
    yaml_emitter_set_break(&em_, YAML_LN_BREAK);
  }
  ~Emitter() { yaml_emitter_delete(&em_); }
  // libyaml keeps the address of out_, and a copy would free the same emitter buffers a second
  // time.
  Emitter(const Emitter&) = delete;
  Emitter& operator=(const Emitter&) = delete;

  std::expected<std::string, std::string> document(const Value& v) {
    yaml_event_t e;
    yaml_stream_start_event_initialize(&e, YAML_UTF8_ENCODING);
    if (!emit(e)) return fail();
    // The final 1 marks the document start as implicit, so no "---" line is written.
    yaml_document_start_event_initialize(&e, nullptr, nullptr, nullptr, 1);
    if (!emit(e)) return fail();
    if (!node(v)) return fail();
    yaml_document_end_event_initialize(&e, 1);
    if (!emit(e)) return fail();
    yaml_stream_end_event_initialize(&e);
    if (!emit(e)) return fail();
    yaml_emitter_flush(&em_);
    return out_;
  }

 private:
  // The emitter takes over the event's contents even when it fails, so no caller deletes an event
  // after this.
  bool emit(yaml_event_t& e) { return yaml_emitter_emit(&em_, &e) != 0; }

  std::unexpected<std::string> fail() {
    // An event that could not be built never reaches the emitter, which then has no problem text
    // of its own; problem_ is therefore looked at first.
    if (!problem_.empty()) return std::unexpected(problem_);
    return std::unexpected(std::string(em_.problem ? em_.problem : "YAML emitter error"));
  }

  bool scalar(std::string_view text, yaml_scalar_style_t style) {
    yaml_event_t e;
    // The length is passed along, so the view needs no terminating NUL, and libyaml copies the
    // bytes. The two 1s let the tag be left out for plain and for quoted styles.
    if (!yaml_scalar_event_initialize(&e, nullptr, nullptr,
                                      reinterpret_cast<yaml_char_t*>(const_cast<char*>(text.data())),
                                      static_cast<int>(text.size()), 1, 1, style)) {
      problem_ = "invalid UTF-8 in a text";
      return false;
    }
    return emit(e);
  }

  bool text(std::string_view t) {
    yaml_scalar_style_t style = YAML_PLAIN_SCALAR_STYLE;
    // Line breaks are tested first because they decide the style whatever else the text holds.
    // Literal blocks cannot stand inside flow collections, hence double quotes there. The style is
    // a request: libyaml picks another when the text or its place, such as a mapping key, does not
    // allow it.
    if (t.find('\n') != std::string_view::npos) {
      style = flow_ ? YAML_DOUBLE_QUOTED_SCALAR_STYLE : YAML_LITERAL_SCALAR_STYLE;
    } else if (plain_text_needs_quotes(t)) {
      style = YAML_SINGLE_QUOTED_SCALAR_STYLE;
    }
    return scalar(t, style);
  }

  bool node(const Value& v) {
    switch (v.kind()) {
      case Value::Kind::Null:
        // Scalars that are not texts bypass text(), which would quote them: the boolean comes out
        // as true, the text "true" as 'true'.
        return scalar("null", YAML_PLAIN_SCALAR_STYLE);
      case Value::Kind::Bool:
        return scalar(v.as_bool() ? "true" : "false", YAML_PLAIN_SCALAR_STYLE);
      case Value::Kind::Int:
        return scalar(std::to_string(v.as_int()), YAML_PLAIN_SCALAR_STYLE);
      case Value::Kind::UInt:
        return scalar(std::to_string(v.as_uint()), YAML_PLAIN_SCALAR_STYLE);
      case Value::Kind::Float:
        return scalar(yaml_float_text(v.as_double()), YAML_PLAIN_SCALAR_STYLE);
      case Value::Kind::String:
        return text(v.as_string());
      case Value::Kind::Sequence: {
        yaml_event_t e;
        yaml_sequence_start_event_initialize(&e, nullptr, nullptr, 1,
                                             flow_ ? YAML_FLOW_SEQUENCE_STYLE : YAML_BLOCK_SEQUENCE_STYLE);
        if (!emit(e)) return false;
        for (const auto& item : v.as_sequence())
          if (!node(item)) return false;
        yaml_sequence_end_event_initialize(&e);
        return emit(e);
      }
      case Value::Kind::Mapping: {
        yaml_event_t e;
        yaml_mapping_start_event_initialize(&e, nullptr, nullptr, 1,
                                            flow_ ? YAML_FLOW_MAPPING_STYLE : YAML_BLOCK_MAPPING_STYLE);
        if (!emit(e)) return false;
        // Entries go out in stored order, repeated keys included, and a key may itself be a
        // collection.
        for (const auto& [k, item] : v.as_mapping()) {
          if (!node(k)) return false;
          if (!node(item)) return false;
        }
        yaml_mapping_end_event_initialize(&e);
        return emit(e);
      }
    }
    return false;
  }

  bool flow_;
  yaml_emitter_t em_{};
  std::string out_;
  std::string problem_;
};

}  // namespace

std::expected<std::string, std::string> emit_yaml(const Value& v) { return Emitter(false).document(v); }

std::expected<std::string, std::string> emit_yaml_flow(const Value& v) {
  auto out = Emitter(true).document(v);
  if (!out) return out;
  while (!out->empty() && out->back() == '\n') out->pop_back();
  return out;
}

std::string yaml_quote_text(std::string_view text) {
  // YAML carries UTF-8 only; bytes that are not become U+FFFD rather than being lost.
  Value m = Value::mapping();
  // The text is written as the value of a one-entry mapping, then the key is cut off. So "true"
  // gives "k: 'true'" and returns 'true', and the lines of a literal block keep the two-space
  // indent they need below a top-level key.
  m.append(Value("k"), Value(is_valid_utf8(text) ? std::string(text) : utf8_lossy(text)));
  auto out = emit_yaml(m);
  if (!out) return "\"\"";
  std::string s = std::move(*out);
  if (s.starts_with("k: "))
    s.erase(0, 3);
  else if (s.starts_with("k:"))
    s.erase(0, 2);
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

}  // namespace mv::core
