#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace mv::test {

// A stand-in "ffmpeg" that logs every argument list to a file and then runs the real ffmpeg
// (or exits as told), so tests see exactly what was run.
class LoggingFfmpeg {
 public:
  // `body` replaces the call of the real ffmpeg when given (a shell snippet).
  explicit LoggingFfmpeg(const TempDir& dir, const std::string& body = "exec /usr/bin/ffmpeg \"$@\"");
  const std::filesystem::path& program() const { return program_; }
  std::vector<std::vector<std::string>> runs() const;

 private:
  std::filesystem::path program_;
  std::filesystem::path log_;
};

// Runs the real ffmpeg with -y and `args`; fails the test when it fails.
void make_audio(const std::vector<std::string>& args);
// A sine tone: `seconds` long, at `rate` Hz with `channels` channels, in a file whose format
// follows its extension.
std::filesystem::path make_tone(const std::filesystem::path& out, double seconds, int frequency = 440, int rate = 16000,
                                int channels = 1);
// ffmpeg's report of the file (its standard error for "-i <path>").
std::string ffmpeg_info(const std::filesystem::path& p);
// The private temporary folder of recordings.
std::filesystem::path recordings_folder();

}  // namespace mv::test
