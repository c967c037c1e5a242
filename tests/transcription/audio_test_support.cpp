/*
 * Gives the audio tests real sound files and an ffmpeg replacement whose calls can be read back.
 * The replacement is a shell script that appends one line per run to a log before its body acts,
 * and runs() parses that log afresh on each call. Test sounds are made with the real program
 * directly, so they leave no trace in the log.
 */
#include "audio_test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/process_runner.h"
#include "platform/temp_folder.h"

namespace mv::test {

LoggingFfmpeg::LoggingFfmpeg(const TempDir& dir, const std::string& body) {
  program_ = dir / "bin/ffmpeg";
  log_ = dir / "bin/ffmpeg.log";
  std::filesystem::create_directories(program_.parent_path());
  // The temporary stream closes at the end of this statement, so the script is complete before it
  // can be run. A log line is RUN followed by the byte 037 and the argument, for each argument;
  // arguments must therefore contain neither that byte nor a newline.
  std::ofstream(program_)
      << "#!/bin/sh\n{ printf 'RUN'; for a in \"$@\"; do printf '\\037%s' \"$a\"; done; printf '\\n'; } >> '"
      << log_.string() << "'\n"
      << body << "\n";
  ::chmod(program_.c_str(), 0755);
}

std::vector<std::vector<std::string>> LoggingFfmpeg::runs() const {
  std::vector<std::vector<std::string>> out;
  std::ifstream in(log_);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> args;
    std::size_t pos = 3;  // after "RUN"
    while (pos < line.size()) {
      std::size_t next = line.find('\037', pos + 1);
      // For "RUN", 037, "-i", 037, "x" the separators lie at 3 and 6, which gives "-i" and then
      // "x". An empty argument is kept as an empty string.
      args.push_back(line.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1));
      pos = next == std::string::npos ? line.size() : next;
    }
    out.push_back(std::move(args));
  }
  return out;
}

void make_audio(const std::vector<std::string>& args) {
  std::vector<std::string> full{"-hide_banner", "-loglevel", "error", "-y"};
  full.insert(full.end(), args.begin(), args.end());
  auto r = platform::run_program("/usr/bin/ffmpeg", full);
  // A failed ASSERT leaves just this function, so make_tone still returns its path afterwards.
  ASSERT_TRUE(r.has_value()) << r.error();
  ASSERT_EQ(r->exit_code, 0) << r->err;
}

std::filesystem::path make_tone(const std::filesystem::path& out, double seconds, int frequency, int rate,
                                int channels) {
  std::filesystem::create_directories(out.parent_path());
  make_audio({"-f", "lavfi", "-i",
              "sine=frequency=" + std::to_string(frequency) + ":sample_rate=" + std::to_string(rate) +
                  ":duration=" + std::to_string(seconds),
              "-ac", std::to_string(channels), out.string()});
  return out;
}

std::string ffmpeg_info(const std::filesystem::path& p) {
  // Without an output file ffmpeg exits with an error even after a good report, so the exit code
  // is not looked at.
  auto r = platform::run_program("/usr/bin/ffmpeg", {"-hide_banner", "-i", p.string()});
  return r ? r->err : std::string();
}

std::filesystem::path recordings_folder() { return *platform::private_temp_folder(); }

}  // namespace mv::test
