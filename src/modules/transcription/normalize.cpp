/*
 * Brings an audio file into a form that can be uploaded, running ffmpeg as a child process only
 * when the file's extension calls for it. normalize_audio picks the route from the lower-cased
 * extension and works through Ffmpeg::run, which wraps capture and folds a missing program, a
 * failed start and a bad exit into one error text. The file-name helpers answer a caller-given
 * fallback instead of failing. Nothing is remembered between calls.
 */
#include "modules/transcription/normalize.h"

#include <system_error>

#include "modules/transcription/text.h"
#include "platform/process_runner.h"

namespace mv::transcription {

// A non-zero exit code still counts as a result here; the error side is for a program that was not
// found (Locate) or not started (Start). Without a fixed program the search is repeated on each
// call.
std::expected<FfmpegRun, FfmpegFailure> Ffmpeg::capture(const std::vector<std::string>& args) const {
  std::filesystem::path program;
  if (program_) {
    program = *program_;
  } else {
    auto located = platform::locate_program("ffmpeg");
    if (!located) return std::unexpected(FfmpegFailure{FfmpegFailure::Kind::Locate, located.error()});
    program = *located;
  }
  auto outcome = platform::run_program(program, args);
  if (!outcome) return std::unexpected(FfmpegFailure{FfmpegFailure::Kind::Start, outcome.error()});
  return FfmpegRun{outcome->exit_code, std::move(outcome->out), std::move(outcome->err)};
}

std::expected<void, std::string> Ffmpeg::run(const std::vector<std::string>& args) const {
  auto r = capture(args);
  if (!r) {
    if (r.error().kind == FfmpegFailure::Kind::Locate) {
      return std::unexpected("Couldn't locate bundled ffmpeg: " + r.error().reason);
    }
    return std::unexpected("Failed to run ffmpeg: " + r.error().reason);
  }
  if (r->succeeded()) return {};
  return std::unexpected("ffmpeg exit " + exit_status_text(r->exit_code) + ": " + stderr_tail(r->err, true));
}

std::string exit_status_text(const std::optional<int>& code) {
  if (!code) return "None";
  return "Some(" + std::to_string(*code) + ")";
}

// Four lines a, b, c, d give from = 1, so the result is "d | c | b" with last_first, and b, c, d
// in text order without it. A line feed at the very end adds no empty line, and empty input gives
// an empty string.
std::string stderr_tail(std::string_view err, bool last_first) {
  std::string text = utf8_lossy(err);
  std::vector<std::string_view> lines;
  // The lines are views into text, so text has to stay alive and unchanged until out is built.
  std::string_view rest(text);
  while (!rest.empty()) {
    auto lf = rest.find('\n');
    std::string_view line = rest.substr(0, lf);
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (lf == std::string_view::npos) break;
    rest.remove_prefix(lf + 1);
  }
  std::size_t from = lines.size() > 3 ? lines.size() - 3 : 0;
  std::vector<std::string_view> tail(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end());
  std::string out;
  if (last_first) {
    for (auto it = tail.rbegin(); it != tail.rend(); ++it) {
      if (it != tail.rbegin()) out += " | ";
      out += *it;
    }
  } else {
    for (std::size_t i = 0; i < tail.size(); ++i) {
      if (i) out += "\n";
      out += tail[i];
    }
  }
  return out;
}

bool is_supported_audio_extension(std::string_view e) {
  return e == "mp3" || e == "wav" || e == "ogg" || e == "oga" || e == "opus" || e == "flac";
}

std::string file_stem_text(const std::filesystem::path& p, std::string_view fallback) {
  std::string stem = p.filename().string();
  // The stem drops the last extension; a name whose only dot is its first character keeps it.
  auto dot = stem.rfind('.');
  // "talk.final.webm" becomes "talk.final"; ".." is cut to ".", which the next line turns into the
  // fallback.
  if (dot != std::string::npos && dot > 0) stem.resize(dot);
  if (stem.empty() || stem == "." || stem == ".." || !is_valid_utf8(stem)) return std::string(fallback);
  return stem;
}

std::string file_extension_text(const std::filesystem::path& p, std::string_view fallback) {
  std::string name = p.filename().string();
  auto dot = name.rfind('.');
  // A dot in first place does not start an extension, and ".." has its last dot at position 1, so
  // it needs its own test. "clip." passes and gives an empty extension, not the fallback.
  if (dot == std::string::npos || dot == 0 || name == "..") return std::string(fallback);
  std::string ext = name.substr(dot + 1);
  if (!is_valid_utf8(ext)) return std::string(fallback);
  return ext;
}

std::expected<NormalizedAudio, std::string> normalize_audio(const Ffmpeg& ffmpeg, const std::filesystem::path& input,
                                                            const std::filesystem::path& work_folder) {
  std::string ext = to_lower_unicode(file_extension_text(input, ""));
  if (is_supported_audio_extension(ext)) return NormalizedAudio{input, false};
  std::string stem = file_stem_text(input, "audio");
  // An absolute input keeps ffmpeg from reading a name such as "http:…" as a protocol.
  std::error_code ec;
  auto abs_input = std::filesystem::absolute(input, ec);
  std::string in_text = ec ? input.string() : abs_input.string();

  if (ext == "webm") {
    auto out = work_folder / (stem + "_norm.ogg");
    if (!is_valid_utf8(out.string())) return std::unexpected("Invalid output path " + utf8_lossy(out.string()));
    // Copying the stream avoids re-encoding. If ffmpeg fails, its partial output is removed and
    // the WAV conversion below takes over, so this first error text is dropped.
    auto r = ffmpeg.run({"-i", in_text, "-c", "copy", "-y", out.string()});
    if (r) return NormalizedAudio{out, true};
    std::filesystem::remove(out, ec);
  }
  auto out = work_folder / (stem + "_norm.wav");
  if (!is_valid_utf8(out.string())) return std::unexpected("Invalid output path " + utf8_lossy(out.string()));
  auto r = ffmpeg.run({"-i", in_text, "-ar", "16000", "-ac", "1", "-c:a", "pcm_s16le", "-y", out.string()});
  if (!r) {
    std::filesystem::remove(out, ec);
    return std::unexpected(r.error());
  }
  return NormalizedAudio{out, true};
}

}  // namespace mv::transcription
