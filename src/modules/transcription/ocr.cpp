/*
 * Transcribes a PDF or image by sending it, base64-encoded, with one fixed instruction to a
 * language model. ocr_document runs the steps in order: the extension gives the MIME type, the
 * file is read whole and encoded, create_ocr_provider builds a provider for this one call, and the
 * provider's answer is returned as it came. A file of an unsupported type is turned away before it
 * is opened.
 */
#include "modules/transcription/ocr.h"

#include "core/text.h"
#include "lib/app.h"
#include "modules/llm/anthropic.h"
#include "modules/llm/mavrel_cloud.h"
#include "modules/llm/service_addresses.h"
#include "modules/transcription/base64.h"

namespace mv::transcription {

// The bytes E2 80 94 are a UTF-8 em dash. The space after them also ends the escape: a hex escape
// takes in each hex digit that follows, so the d of a directly attached "do" would be read as part
// of it.
const char* const kOcrInstruction =
    "Transcribe the attached document into Markdown. Reproduce ALL text exactly and completely \xE2\x80\x94 do not "
    "summarise, omit, paraphrase, translate, or add commentary. Preserve the reading order, headings, lists and tables "
    "as Markdown. Output only the transcription, with no preamble.";

// Goes by the name alone, not the content: "scan.PDF" gives "application/pdf", while "scan" and
// ".pdf" give none, since a dot in first place does not start an extension.
std::optional<std::string> ocr_mime_type(const std::string& path) {
  std::string name = std::filesystem::path(path).filename().string();
  auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  std::string ext = name.substr(dot + 1);
  if (!core::is_valid_utf8(ext)) return std::nullopt;
  ext = core::to_lower(ext);
  if (ext == "pdf") return "application/pdf";
  if (ext == "png") return "image/png";
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "gif") return "image/gif";
  if (ext == "webp") return "image/webp";
  return std::nullopt;
}

core::Result<std::unique_ptr<llm::LlmProvider>> create_ocr_provider(lib::ManagedState& state,
                                                                    const std::string& provider,
                                                                    const std::string& api_key,
                                                                    const std::string& model, std::uint32_t max_tokens,
                                                                    const std::optional<std::string>& endpoint) {
  std::string id = core::to_lower(provider);
  if (id == "mavrel-cloud") {
    // Only this branch uses endpoint; the Anthropic branch ignores it and takes its address from
    // the managed state.
    if (!endpoint || endpoint->empty()) return core::fail(core::MavrelError::config(llm::kCloudNeedsEndpoint));
    llm::MavrelCloudConfig c;
    c.url = llm::cloud_chat_completions_url(*endpoint);
    c.api_key = api_key;
    c.model = model;
    c.max_tokens = max_tokens;
    c.temperature = 0;
    return std::unique_ptr<llm::LlmProvider>(std::make_unique<llm::MavrelCloudProvider>(std::move(c), state));
  }
  if (id == "anthropic") {
    llm::AnthropicConfig c;
    c.api_key = api_key;
    c.model = model;
    c.max_tokens = max_tokens;
    c.temperature = 0;
    return std::unique_ptr<llm::LlmProvider>(
        std::make_unique<llm::AnthropicProvider>(std::move(c), state.get<llm::ServiceAddresses>().anthropic));
  }
  return core::fail(core::MavrelError::config("Document OCR needs a Claude model (Anthropic or Mavrel Cloud), not '" +
                                              id + "'. Switch the active profile in Settings."));
}

core::Result<std::string> ocr_document(lib::ManagedState& state, const std::string& provider, const std::string& model,
                                       const std::string& api_key, const std::optional<std::string>& endpoint,
                                       std::uint32_t max_tokens, const std::string& source_path) {
  auto mime = ocr_mime_type(source_path);
  if (!mime) {
    return core::fail(
        core::MavrelError::validation("Text extraction works on PDFs and images (PNG, JPEG, GIF, WebP). Other file "
                                      "types \xE2\x80\x94 including DICOM "
                                      "imaging \xE2\x80\x94 are stored as attachments without extraction."));
  }
  // The raw bytes and their base64 text are both held until the call returns, and base64 adds a
  // third: a 3 MB file takes about 7 MB here.
  auto bytes = core::read_file_bytes(source_path);
  if (!bytes) {
    return core::fail(
        core::MavrelError::file_not_found("Could not read '" + source_path + "': " + bytes.error().text()));
  }
  std::string data = base64_encode(*bytes);
  // The provider is built after the read, so with both an unreadable file and a wrong provider id
  // the caller sees the file error.
  auto p = create_ocr_provider(state, provider, api_key, model, max_tokens, endpoint);
  if (!p) return core::fail(p.error());
  return (*p)->ocr(kOcrInstruction, data, *mime);
}

}  // namespace mv::transcription
