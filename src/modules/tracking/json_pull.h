#pragma once

// A strict pull reader for the JSON record files of the tracking journal and the time log.
// Records are read member by member, so a key given twice in one record can be refused, while
// free values are read whole as generic JSON (objects sorted, a repeated key keeps its last
// value). The text must hold exactly one value with only JSON white space around it (no
// byte-order mark); arrays and objects may nest at most 127 deep. Every message ends with the
// position at which reading stopped: " at line L column C".

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace mv::tracking {

class JsonPull {
 public:
  template <class T>
  using R = std::expected<T, std::string>;

  explicit JsonPull(std::string_view text) : text_(text) {}

  // Opens a record; anything but an object is "invalid type: ..., expected struct <name>".
  R<void> begin_record(std::string_view name);
  // The next member's key (its ":" consumed), or none at the record's end.
  R<std::optional<std::string>> next_key();
  // Opens an array; anything else is "invalid type: ..., expected a sequence".
  R<void> begin_array();
  // True when another element follows, false at the array's end.
  R<bool> next_element();

  R<std::string> string_value();
  // null → none.
  R<std::optional<std::string>> optional_string();
  R<std::uint64_t> u64_value();
  R<std::uint32_t> u32_value();
  // Any value as generic JSON.
  R<nlohmann::json> any_value();
  // Skips a value (it must still be well-formed).
  R<void> skip_value() {
    auto v = any_value();
    if (!v) return std::unexpected(std::move(v.error()));
    return {};
  }
  // Only white space may follow the document.
  R<void> finish();

  // The message with the current position appended.
  std::string error(std::string_view message) const;
  std::string missing_field(std::string_view field) const { return error("missing field `" + std::string(field) + "`"); }
  std::string duplicate_field(std::string_view field) const {
    return error("duplicate field `" + std::string(field) + "`");
  }

 private:
  void skip_ws();
  bool at_end() const { return pos_ >= text_.size(); }
  R<nlohmann::json> parse_value();
  R<std::string> parse_string();
  R<nlohmann::json> parse_number();
  R<void> enter();
  R<void> separator_or_end(char close, bool& more);

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t depth_ = 0;
  // Per open container: whether its first member/element has been read.
  std::string started_;
};

}  // namespace mv::tracking
