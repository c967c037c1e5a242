#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "core/json_node.h"
#include "core/json_util.h"
#include "core/record.h"

// Service replies read as records (declared with core::Record; unknown members passed over).
namespace mv::llm::json_read {

// The body as the record R: the JSON reader's message when the text is broken, else the
// record's ("missing field `choices`", "invalid type: null, expected a string") without a
// position.
template <class R>
std::expected<R, std::string> reply(std::string_view body) {
  auto v = core::parse_json_text(core::without_bom(body));
  if (!v) return std::unexpected(std::move(v.error()));
  return core::from_json_value<R>(*v);
}

}  // namespace mv::llm::json_read
