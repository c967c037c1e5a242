#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mv::transcription {

// What one ffmpeg run produced.
struct FfmpegRun {
  std::optional<int> exit_code;
  std::string out;
  std::string err;
  bool succeeded() const { return exit_code && *exit_code == 0; }
};

struct FfmpegFailure {
  enum class Kind { Locate, Start } kind;
  std::string reason;
};

// The ffmpeg executable: by default the one beside the program's executable, then the one on
// PATH; a fixed program can be given (tests use a logging wrapper).
class Ffmpeg {
 public:
  Ffmpeg() = default;
  explicit Ffmpeg(std::filesystem::path program) : program_(std::move(program)) {}

  // Runs ffmpeg with the argument list and hands back exit code and both streams.
  std::expected<FfmpegRun, FfmpegFailure> capture(const std::vector<std::string>& args) const;
  // Success, or "Couldn't locate bundled ffmpeg: …", "Failed to run ffmpeg: …" or
  // "ffmpeg exit <status>: <tail>".
  std::expected<void, std::string> run(const std::vector<std::string>& args) const;

 private:
  std::optional<std::filesystem::path> program_;
};

// "Some(<code>)" or "None".
std::string exit_status_text(const std::optional<int>& code);
// The last three lines of ffmpeg's standard error (decoded lossily): last first joined with
// " | " (`last_first`), or in text order joined with a line feed.
std::string stderr_tail(std::string_view err, bool last_first);

// The six extensions sent without conversion ("mp3", "wav", "ogg", "oga", "opus", "flac").
bool is_supported_audio_extension(std::string_view lower_ext);

struct NormalizedAudio {
  std::filesystem::path path;
  bool converted = false;
};

// Brings `input` into a format the speech-to-text services take. Supported files are used as
// they are; "webm" is remuxed to "<stem>_norm.ogg" (falling back to WAV), everything else is
// converted to "<stem>_norm.wav" (16 kHz, mono, 16-bit PCM). Converted files are written into
// `work_folder`, never beside the user's file. The error is the runner's text.
std::expected<NormalizedAudio, std::string> normalize_audio(const Ffmpeg& ffmpeg, const std::filesystem::path& input,
                                                            const std::filesystem::path& work_folder);

// Path parts as the pipeline names its files: the file stem as text (`fallback` when none)
// and the extension as written (`fallback` when none or not text).
std::string file_stem_text(const std::filesystem::path& p, std::string_view fallback);
std::string file_extension_text(const std::filesystem::path& p, std::string_view fallback);

}  // namespace mv::transcription
