/*
 * Builds the client options, JSON text and temperature value for model requests.
 */
#include "modules/llm/wire.h"

#include <charconv>
#include <cmath>

namespace mv::llm {

platform::HttpClientOptions model_client_options(std::string name) {
  return {.name = std::move(name), .idle_timeout = std::chrono::minutes(10), .tcp_keepalive = true};
}

std::string to_wire(const nlohmann::json& v) {
  return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string to_wire(const nlohmann::ordered_json& v) {
  return v.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Going through text drops the digits that widening exposes: 0.7f widens to about 0.69999999, but
// prints as "0.7" and reads back as 0.7. Infinities and NaN skip the round trip.
double shortest_f32(float f) {
  if (!std::isfinite(f)) return static_cast<double>(f);
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, f);
  double d = 0;
  std::from_chars(buf, res.ptr, d);
  return d;
}

}  // namespace mv::llm
