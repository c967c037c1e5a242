#pragma once

// The compact JSON text of a general value that is written once, for an answer: straight from
// the value, its long texts escaped within their own buffers instead of copied.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/value.h"

namespace mv::core {

// Texts of at least this many bytes become pieces of their own, escaped within their own buffer.
inline constexpr std::size_t kOwnPieceText = std::size_t{1} << 16;
// Sequences of at least this many items at the top are written in slices on several threads.
inline constexpr std::size_t kParallelItems = 4096;

// The compact JSON text of `v`, in pieces to be written one after another, with the same bytes
// as dump_compact(nlohmann::json(value_to_ordered_json(v))): object keys in the order of their
// bytes, a repeated key once with its last value, numbers as dump_compact writes them. The texts
// are taken from `v` (a long one becomes a piece without being copied); what is left of `v` is
// only fit to be destroyed. None, with `v` unchanged, when a text or key in it is not valid
// UTF-8: only nlohmann's writer replaces broken sequences as the JSON value's writers do.
std::optional<std::vector<std::string>> take_json_text(Value& v);

// Appends `s`, valid UTF-8, as a JSON string to the last of `pieces` (there must be one). A long
// text is escaped within its own buffer: a short run of its start, as long as the escapes add,
// is escaped into the last piece, and the rest moved down into the room it leaves; the text then
// follows as a piece of its own, and a new last piece begins with the closing quote.
void take_json_string(std::vector<std::string>& pieces, std::string&& s);

}  // namespace mv::core
