#pragma once

#include <string>
#include <string_view>

namespace mv::core {

// Masks secrets in a cloud-service reply before it enters an error text or a log line: API-key
// tokens beginning "sk-" longer than 8 characters keep their first 5 characters followed by
// "[REDACTED]", and the string values of the JSON members "litellm_key", "api_key", "apiKey"
// and "authorization" become "[REDACTED]".
std::string redact_secrets(std::string_view text);

}  // namespace mv::core
