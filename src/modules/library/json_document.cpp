/*
 * Parses text into a JSON value with a nesting limit, and turns both the limit's own exception and
 * the library's into error results.
 */
#include "modules/library/json_document.h"

#include <nlohmann/json.hpp>

namespace mv::library {

namespace {
constexpr int kMaxDepth = 128;

// Thrown from the parser callback to end the parse at once. Returning false there would only
// discard the value and let parsing continue.
struct TooDeep {};

// nlohmann's messages start with "[json.exception.parse_error.101] "; the rest is the reader's text.
std::string reader_text(const char* what) {
  std::string s = what;
  if (s.starts_with("[json.exception.")) {
    auto close = s.find("] ");
    // Skips the bracket and the space after it; a message without them stays whole.
    if (close != std::string::npos) s.erase(0, close + 2);
  }
  return s;
}
}  // namespace

core::Result<nlohmann::json> parse_json_document(std::string_view text) {
  try {
    return nlohmann::json::parse(
        text.begin(), text.end(),
        [](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
          if (depth > kMaxDepth && (event == nlohmann::json::parse_event_t::object_start ||
                                    event == nlohmann::json::parse_event_t::array_start))
            throw TooDeep{};
          return true;
        });
  } catch (const TooDeep&) {
    return core::fail(core::error_from_json("recursion limit exceeded"));
  } catch (const nlohmann::json::exception& e) {
    return core::fail(core::error_from_json(reader_text(e.what())));
  }
}

}  // namespace mv::library
