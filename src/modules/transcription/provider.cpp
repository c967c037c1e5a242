/*
 * Chooses the speech-to-text service for an id and holds the file steps that providers share. The
 * factory checks the id and, for the cloud, the endpoint; the key and model are passed on
 * unchecked. The helpers read a whole file into memory and choose the name it is sent under.
 */
#include "modules/transcription/provider.h"

#include <fstream>
#include <iterator>
#include <system_error>
#include <sys/stat.h>

#include "modules/transcription/groq.h"
#include "modules/transcription/mavrel_cloud.h"
#include "modules/transcription/text.h"

namespace mv::transcription {

core::Result<std::unique_ptr<TranscriptionProvider>> create_transcription_provider(
    const ProviderContext& ctx, const std::string& provider, const std::string& api_key, const std::string& model,
    const std::optional<std::string>& endpoint) {
  std::string id = to_lower_unicode(provider);
  if (id == "groq") return std::make_unique<GroqTranscriber>(ctx, api_key, model);
  if (id == "mavrel-cloud") {
    if (!endpoint || endpoint->empty()) {
      return core::fail(core::MavrelError::config(
          "Mavrel Cloud requires an endpoint URL. Set it in Settings \xE2\x86\x92 API Keys."));
    }
    return std::make_unique<MavrelCloudTranscriber>(ctx, api_key, model, *endpoint);
  }
  // The error carries the id as the caller wrote it, not the lower-cased copy.
  return core::fail(core::MavrelError::unknown_provider(provider));
}

namespace detail {

core::Result<std::string> read_audio_file(const std::string& path) {
  struct stat sb {};
  // Asking stat first keeps a missing file apart from one that exists but cannot be opened.
  // Whatever makes stat fail is reported as not found.
  if (::stat(path.c_str(), &sb) != 0)
    return core::fail(core::MavrelError::file_not_found("Audio file not found at: " + path));
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return core::fail(core::MavrelError::file_read(
        "Failed to read file: " + core::io_error_text(std::error_code(errno, std::generic_category()))));
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    return core::fail(core::MavrelError::file_read("Failed to read file: " +
                                                   core::io_error_text(std::error_code(EIO, std::generic_category()))));
  }
  return bytes;
}

std::string upload_name(const std::string& path) {
  std::string name = std::filesystem::path(path).filename().string();
  // A path ending in a slash has no file name, and a name that is not UTF-8 is not used; both
  // become "audio.wav".
  if (name.empty() || !is_valid_utf8(name)) return "audio.wav";
  return name;
}

}  // namespace detail
}  // namespace mv::transcription
