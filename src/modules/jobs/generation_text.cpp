/*
 * Turns a model's raw answer into report text and works out the stamp that says which prompt and
 * model produced it. clean_generated_text and restore_job_pseudonyms handle the text;
 * generation_provenance builds the stamp from the stored job, taking the prompt part from
 * provenance_prompt_hash and the model part from model_profile_label. The functions share no state
 * and touch no files, so each result depends on the arguments alone.
 */
#include "modules/jobs/generation_text.h"

#include <openssl/evp.h>

#include <vector>

#include <nlohmann/json.hpp>

#include "core/record_id.h"
#include "core/text.h"
#include "modules/jobs/stored_job.h"

namespace mv::jobs {

namespace {

// Changes single bytes A-Z and nothing else, so the copy keeps the length of the input.
// clean_generated_text relies on this: it finds offsets in the copy and cuts the original text
// with them.
std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// `from` must not be empty, as an empty string is found at every position. The search resumes
// behind the inserted text, so a replacement that contains `from` is not expanded again.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  std::size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
}

}  // namespace

std::string clean_generated_text(std::string_view text) {
  const std::string copy = ascii_lower(text);
  std::string output;
  std::vector<std::string> parts;
  std::size_t pos = 0;
  while (true) {
    // The long tag is sought in all the remaining text first; the short one counts only when no
    // long one is left.
    std::size_t open = copy.find("<thinking>", pos);
    if (open == std::string::npos) open = copy.find("<think>", pos);
    if (open == std::string::npos) {
      output.append(text.substr(pos));
      break;
    }
    output.append(text.substr(pos, open - pos));
    const bool long_tag = copy.compare(open, 10, "<thinking>") == 0;
    const std::string_view open_tag = long_tag ? "<thinking>" : "<think>";
    const std::string_view close_tag = long_tag ? "</thinking>" : "</think>";
    const std::size_t inner = open + open_tag.size();
    const std::size_t close = copy.find(close_tag, inner);
    // A block that is never closed is kept as ordinary text, tag included, so an answer cut off in
    // its reasoning loses nothing.
    if (close == std::string::npos) {
      output.append(text.substr(open));
      break;
    }
    std::string_view part = core::trim_white_space(text.substr(inner, close - inner));
    if (!part.empty()) parts.emplace_back(part);
    pos = close + close_tag.size();
  }
  std::string trimmed(core::trim_white_space(output));
  // Without a non-blank block there is no heading. Otherwise "<think>a</think>Hi" becomes "#
  // Thinking", "a" and "Hi", with a blank line between them.
  if (parts.empty()) return trimmed;
  std::string result = "# Thinking\n\n";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) result += "\n\n";
    result += parts[i];
  }
  result += "\n\n";
  result += trimmed;
  // Takes off the blank line left at the end when the answer held nothing but reasoning.
  return std::string(core::trim_white_space(result));
}

std::string restore_job_pseudonyms(std::string text, const std::optional<std::string>& patient_name,
                                   const std::optional<std::string>& company_name) {
  if (patient_name && !patient_name->empty()) replace_all(text, "[P001]", *patient_name);
  if (company_name && !company_name->empty()) replace_all(text, "[C001]", *company_name);
  return text;
}

std::string collapse_whitespace(std::string_view text) {
  std::string out;
  std::size_t pos = 0;
  bool pending_space = false;
  while (pos < text.size()) {
    core::Utf8Char ch = core::decode_utf8(text, pos);
    if (ch.valid && core::is_white_space(ch.code_point)) {
      // The space is only noted here and written before the next visible character, so white space
      // at either end never reaches the output: "  a \n b " gives "a b". Bytes that are not valid
      // UTF-8 are copied unchanged.
      pending_space = !out.empty();
    } else {
      if (pending_space) out += ' ';
      pending_space = false;
      out.append(text.substr(pos, ch.length));
    }
    pos += ch.length;
  }
  return out;
}

std::string model_profile_label(const std::optional<std::string>& profile_name, std::string_view provider,
                                std::string_view model) {
  std::string name = profile_name ? collapse_whitespace(*profile_name) : std::string();
  std::string pm = std::string(provider) + "/" + std::string(model);
  if (!name.empty()) return collapse_whitespace(name + " (" + pm + ")");
  return collapse_whitespace(pm);
}

std::string prompt_sha256_hash(std::string_view system_prompt, std::string_view user_prompt) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  const unsigned char zero = 0;
  EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
  EVP_DigestUpdate(ctx, system_prompt.data(), system_prompt.size());
  // The zero byte marks where the system prompt ends; without it "ab" + "c" and "a" + "bc" would
  // hash alike.
  EVP_DigestUpdate(ctx, &zero, 1);
  EVP_DigestUpdate(ctx, user_prompt.data(), user_prompt.size());
  EVP_DigestFinal_ex(ctx, digest, &len);
  EVP_MD_CTX_free(ctx);
  return "sha256:" + core::hex_text(digest, len);
}

bool is_hosted_prompt(std::string_view provider, const std::optional<std::string>& prompt_id, bool has_variables) {
  return core::to_lower(provider) == "mavrel-cloud" && prompt_id && !core::trim_white_space(*prompt_id).empty() &&
         has_variables;
}

std::string provenance_prompt_hash(std::string_view provider, const std::optional<std::string>& prompt_id,
                                   bool has_variables, std::string_view system_prompt, std::string_view user_prompt) {
  // Reading *prompt_id relies on is_hosted_prompt, which is true only for an id that is set and
  // not blank.
  if (is_hosted_prompt(provider, prompt_id, has_variables)) return "server:" + collapse_whitespace(*prompt_id);
  return prompt_sha256_hash(system_prompt, user_prompt);
}

reports::Provenance generation_provenance(const StoredJob& job) {
  const auto& p = job.payload;
  // A JSON null counts as no variables, while an empty object counts as having them.
  const bool has_variables = p.prompt_variables.has_value() && !p.prompt_variables->is_null();
  reports::Provenance prov;
  prov.module = "core";
  prov.prompt_hash = provenance_prompt_hash(p.provider, p.prompt_id, has_variables, p.system_prompt, p.user_prompt);
  std::string profile = job.model_profile ? collapse_whitespace(*job.model_profile) : std::string();
  // A stored profile label is used as it stands, without adding the model; a blank one falls back
  // to "provider/model".
  prov.model_profile = profile.empty() ? model_profile_label(std::nullopt, p.provider, p.model) : profile;
  return prov;
}

}  // namespace mv::jobs
