#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "platform/http_client.h"

// What the model providers share on the wire.
namespace mv::llm {

// A client for one model call: no total limit (answers can take minutes), but the call ends
// after 10 minutes without a byte, and TCP keep-alive notices a dead peer.
platform::HttpClientOptions model_client_options(std::string name);

// Compact JSON text of a request body; text that is not UTF-8 is replaced, never thrown on.
std::string to_wire(const nlohmann::json& v);
std::string to_wire(const nlohmann::ordered_json& v);

// The double whose shortest decimal form is the float's shortest form (0.7f → 0.7), for
// bodies that carry the temperature as a single-precision value.
double shortest_f32(float f);

// The body as text; a body that could not be read counts as empty.
inline const std::string& body_text(const platform::HttpResponse& r) {
  static const std::string empty;
  return r.body_error ? empty : r.body;
}

}  // namespace mv::llm
