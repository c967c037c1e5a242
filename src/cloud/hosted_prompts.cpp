/*
 * Fetches the hosted prompts and turns each raw entry into the page's form. list_hosted_prompts
 * gets the token, sends the request and hands the body to read_list, which passes each entry to
 * to_hosted_prompt. There the prompt text is examined for its model, its schema keys and its body
 * placeholders, each pass starting from the whole text. These parsers are lenient: missing or
 * unreadable front matter gives empty results, not an error.
 */
#include "cloud/hosted_prompts.h"

#include <algorithm>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "cloud/credentials.h"
#include "core/text.h"
#include "core/value.h"
#include "core/yaml_node.h"
#include "lib/app.h"
#include "modules/llm/json_read.h"
#include "modules/llm/service_addresses.h"
#include "modules/llm/text.h"
#include "modules/llm/wire.h"
#include "platform/http_client.h"

namespace mv::cloud {

namespace {

// The text cut at every line feed (a carriage return before it belongs to the line end);
// the part after the last line feed is a line when it is not empty.
std::vector<std::string_view> lines_of(std::string_view text) {
  // The views point into the caller's text, which must outlive them. "a\r\nb\n\nc" gives "a", "b",
  // "" and "c", while "a\n" gives just "a".
  std::vector<std::string_view> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t lf = text.find('\n', pos);
    if (lf == std::string_view::npos) {
      out.push_back(text.substr(pos));
      break;
    }
    std::string_view line = text.substr(pos, lf - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    pos = lf + 1;
  }
  return out;
}

std::string_view trimmed(std::string_view s) { return core::trim_white_space(s); }

// A mapping key that reads as a string: quoted, tagged !!str, or plain text that resolves to
// no other type. A local tag is looked through.
bool string_key(const core::YamlNode& k) {
  if (!k.is_scalar()) return false;
  if (k.tag == core::kTagStr) return true;
  // Another standard tag rules the key out; a local tag falls through to the checks of style and
  // text.
  if (!k.tag.empty() && !k.has_local_tag()) return false;
  if (k.style != core::ScalarStyle::Plain) return true;
  auto v = core::resolve_plain_scalar(k.text);
  // A plain 42 resolves to a number and is no string key, while a quoted "42" has already been
  // accepted above.
  return v && v->is_string();
}

const core::YamlNode* find_key(const core::YamlNode& map, std::string_view key) {
  if (!map.is_mapping()) return nullptr;
  // The first match wins if a key occurs twice, and keys that are not strings are passed over even
  // when their text is equal.
  for (std::size_t i = 0; i < map.entry_count(); ++i) {
    if (string_key(map.key(i)) && map.key(i).text == key) return &map.value(i);
  }
  return nullptr;
}

bool yaml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

const core::Record<HostedPrompt>& HostedPrompt::record_spec() {
  static const auto spec = core::Record<HostedPrompt>("HostedPrompt")
                               .field("prompt_id", &HostedPrompt::prompt_id)
                               .field("model", &HostedPrompt::model)
                               .field("environment", &HostedPrompt::environment)
                               .field("content", &HostedPrompt::content)
                               .field("updated_at", &HostedPrompt::updated_at)
                               .field("variables", &HostedPrompt::variables)
                               .field("body_only_variables", &HostedPrompt::body_only_variables);
  return spec;
}

std::pair<std::string, std::string> split_dotprompt(std::string_view text) {
  auto lines = lines_of(text);
  std::size_t i = 0;
  while (i < lines.size() && trimmed(lines[i]).empty()) ++i;
  if (i == lines.size()) return {"", ""};
  // The opening "---" must be the first non-blank line and needs a closing one; otherwise the
  // whole text is the body and is returned unchanged.
  if (trimmed(lines[i]) != "---") return {"", std::string(text)};
  std::size_t close = i + 1;
  while (close < lines.size() && trimmed(lines[close]) != "---") ++close;
  if (close == lines.size()) return {"", std::string(text)};
  std::string front, body;
  // Both parts are put together again line by line, so each line ends in a single line feed
  // whatever the input had: "---\r\nmodel: x\r\n---\r\nHi" gives "model: x\n" and "Hi\n".
  for (std::size_t k = i + 1; k < close; ++k) {
    front.append(lines[k]);
    front.push_back('\n');
  }
  for (std::size_t k = close + 1; k < lines.size(); ++k) {
    body.append(lines[k]);
    body.push_back('\n');
  }
  return {front, body};
}

std::optional<std::string> hosted_prompt_model(std::string_view text) {
  auto lines = lines_of(text);
  std::size_t i = 0;
  while (i < lines.size() && trimmed(lines[i]) != "---") ++i;
  // Starts after the first "---" line; without one, i is already at the end and the loop does not
  // run.
  for (++i; i < lines.size(); ++i) {
    std::string_view t = trimmed(lines[i]);
    if (t == "---") return std::nullopt;
    if (t.size() >= 6 && t.starts_with("model:")) {
      std::string_view v = trimmed(t.substr(6));
      // An empty "model:" line is skipped and the search goes on, so a later one can still supply
      // the value. The line was trimmed first, so an indented "model:" matches as well.
      if (!v.empty()) return std::string(v);
    }
  }
  return std::nullopt;
}

std::vector<std::string> input_schema_keys(std::string_view text) {
  auto [front, body] = split_dotprompt(text);
  // Each step that finds nothing usable, from blank front matter to a schema that is no mapping,
  // returns an empty list, which to_hosted_prompt takes as no schema.
  if (trimmed(front).empty()) return {};
  auto doc = core::parse_yaml_single(front);
  if (!doc || !*doc) return {};
  const core::YamlNode* input = find_key(**doc, "input");
  if (input == nullptr) return {};
  const core::YamlNode* schema = find_key(*input, "schema");
  if (schema == nullptr || !schema->is_mapping()) return {};
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < schema->entry_count(); ++i) {
    if (string_key(schema->key(i))) keys.push_back(schema->key(i).text);
  }
  return keys;
}

std::vector<std::string> body_placeholders(std::string_view text) {
  std::string body = split_dotprompt(text).second;
  std::vector<std::string> out;
  std::size_t i = 0;
  // A placeholder is "{{", optional white space, a name of letters, digits or underscores,
  // optional white space, then "}}". "{{ name }}" and "{{name}}" both give "name"; "{{a b}}" and
  // "{{a-b}}" give nothing.
  while (i + 1 < body.size()) {
    if (body[i] != '{' || body[i + 1] != '{') {
      ++i;
      continue;
    }
    std::size_t p = i + 2;
    while (p < body.size() && yaml_space(body[p])) ++p;
    std::size_t start = p;
    while (p < body.size() && name_char(body[p])) ++p;
    std::size_t end = p;
    while (p < body.size() && yaml_space(body[p])) ++p;
    // p can equal the body's length here, which compare accepts: it then sees an empty piece and
    // reports no match.
    if (end > start && body.compare(p, 2, "}}") == 0) {
      std::string name = body.substr(start, end - start);
      if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(std::move(name));
      i = p + 2;
    } else {
      // Moves on by one character, not past both braces, so that "{{{name}}}" is still found: the
      // try at 0 fails on the third brace and the one at 1 succeeds.
      ++i;
    }
  }
  return out;
}

HostedPrompt to_hosted_prompt(std::string prompt_id, std::optional<std::string> environment,
                              std::optional<std::string> updated_at, std::optional<std::string> content) {
  HostedPrompt p;
  p.prompt_id = std::move(prompt_id);
  p.environment = std::move(environment);
  p.updated_at = std::move(updated_at);
  p.content = std::move(content).value_or("");
  p.model = hosted_prompt_model(p.content);
  auto keys = input_schema_keys(p.content);
  auto placeholders = body_placeholders(p.content);
  // With a schema, its keys are the variables and the placeholders it lacks are listed apart: keys
  // a, b and placeholders b, c give variables a, b and body-only c. Without schema keys the
  // placeholders themselves are the variables and the body-only list stays empty.
  if (!keys.empty()) {
    for (auto& name : placeholders) {
      if (std::find(keys.begin(), keys.end(), name) == keys.end()) p.body_only_variables.push_back(name);
    }
    p.variables = std::move(keys);
  } else {
    p.variables = std::move(placeholders);
  }
  return p;
}

namespace {

// The listing's reply: "prompts" of {"prompt_id", "environment"?, "updated_at"?,
// "litellm_params"?: {"dotprompt_content"?}}.
struct RawParams {
  std::optional<std::string> dotprompt_content;
  static const core::Record<RawParams>& record_spec() {
    static const auto spec = core::Record<RawParams>("RawParams")
                                 .field("dotprompt_content", &RawParams::dotprompt_content)
                                 .json_object_only();
    return spec;
  }
};
struct RawPrompt {
  std::string prompt_id;
  std::optional<std::string> environment;
  std::optional<std::string> updated_at;
  std::optional<RawParams> litellm_params;
  static const core::Record<RawPrompt>& record_spec() {
    static const auto spec = core::Record<RawPrompt>("RawPrompt")
                                 .required("prompt_id", &RawPrompt::prompt_id)
                                 .field("environment", &RawPrompt::environment)
                                 .field("updated_at", &RawPrompt::updated_at)
                                 .field("litellm_params", &RawPrompt::litellm_params)
                                 .json_object_only();
    return spec;
  }
};
struct ListResponse {
  std::vector<RawPrompt> prompts;
  static const core::Record<ListResponse>& record_spec() {
    static const auto spec =
        core::Record<ListResponse>("ListResponse").required("prompts", &ListResponse::prompts).json_object_only();
    return spec;
  }
};

std::expected<std::vector<HostedPrompt>, std::string> read_list(std::string_view body) {
  auto list = llm::json_read::reply<ListResponse>(body);
  if (!list) return std::unexpected(std::move(list.error()));
  std::vector<HostedPrompt> out;
  for (auto& raw : list->prompts) {
    // An entry without litellm_params, or without content in it, is kept as a prompt with empty
    // content.
    std::optional<std::string> content;
    if (raw.litellm_params) content = std::move(raw.litellm_params->dotprompt_content);
    out.push_back(to_hosted_prompt(std::move(raw.prompt_id), std::move(raw.environment), std::move(raw.updated_at),
                                   std::move(content)));
  }
  return out;
}

core::Result<std::string> prompts_token(lib::ManagedState& state) {
  // The environment variable wins when it holds text; an empty one counts as unset and the store
  // is asked.
  if (const char* env = std::getenv("MAVREL_PROMPTS_TOKEN"); env != nullptr && *env != '\0') return std::string(env);
  auto stored = cloud_store_read(state, kEntryPromptsToken);
  if (!stored) return core::fail(stored.error());
  if (!*stored || (*stored)->empty()) return core::fail(core::MavrelError::config(kPromptsNotConfigured));
  return std::move(**stored);
}

}  // namespace

core::Result<std::vector<HostedPrompt>> list_hosted_prompts(lib::ManagedState& state) {
  // The token is fetched first, so without one no client is built and nothing is sent.
  auto token = prompts_token(state);
  if (!token) return core::fail(token.error());
  auto client = platform::HttpClient::create({.name = "hosted prompts", .total_timeout = std::chrono::seconds(20)});
  if (!client) return core::fail(core::MavrelError::network("HTTP client error: " + client.error().text()));
  platform::HttpRequest req =
      platform::HttpRequest::get(state.get<llm::ServiceAddresses>().cloud_proxy + "/prompts/list");
  req.headers.push_back({"Authorization", "Bearer " + *token});
  auto reply = (*client)->send(req);
  if (!reply) return core::fail(reply.error());
  const std::string& body = llm::body_text(*reply);
  if (!reply->ok()) {
    // An error body may repeat the token, so it is masked before the body goes into the error
    // text.
    return core::fail(core::api_error_from_body("Mavrel Cloud Prompts", reply->status, llm::mask_secret(body, *token)));
  }
  auto list = read_list(body);
  if (!list) return core::fail(core::MavrelError::parse("prompts/list parse error: " + list.error()));
  return std::move(*list);
}

}  // namespace mv::cloud
