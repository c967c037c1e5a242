// The audio step of a long transcription: a generated 30-minute WAV (16 kHz, mono, 16-bit, as
// the converter writes) cut into chunks by `cut_audio_chunks`, beside the same ffmpeg work run
// alone (one segmenting run, spawned straight, output thrown away). Rounds alternate; the
// medians and their ratio are printed.
//
//   bench_transcription [--minutes=M] [--limit-mb=L] [--rounds=R]

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "modules/transcription/chunker.h"
#include "modules/transcription/text.h"
#include "platform/process_runner.h"

// Handed to posix_spawn so that the child gets this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace tr = mv::transcription;

// Appends the lowest byte first, as WAV headers need: 16000 (0x3E80) becomes 80 3E 00 00.
void put32(std::string& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
}
void put16(std::string& b, std::uint16_t v) {
  for (int i = 0; i < 2; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
}

// A tone with a slow sweep, so the samples are not all alike.
void write_wav(const fs::path& path, double seconds) {
  const std::uint32_t rate = 16000;
  // At two bytes per frame, 30 minutes give 1800 * 16000 = 28,800,000 frames and 57,600,000 bytes
  // of samples.
  const auto frames = static_cast<std::uint32_t>(seconds * rate);
  std::string head;
  head += "RIFF";
  // The RIFF size leaves out its own tag and size field: the 44 header bytes less 8 make 36, plus
  // the samples.
  put32(head, 36 + frames * 2);
  head += "WAVEfmt ";
  // The format block is 16 bytes: PCM (1), one channel, the sample rate, bytes per second, bytes
  // per frame and bits per sample. The order and widths are fixed by the format.
  put32(head, 16);
  put16(head, 1);
  put16(head, 1);
  put32(head, rate);
  put32(head, rate * 2);
  put16(head, 2);
  put16(head, 16);
  head += "data";
  put32(head, frames * 2);
  std::ofstream f(path, std::ios::binary);
  f.write(head.data(), static_cast<std::streamsize>(head.size()));
  // One second of samples is made and written at a time, so memory use doesn't grow with the
  // length. The last block may be shorter.
  std::vector<std::int16_t> block(rate);
  for (std::uint32_t s = 0; s < frames; s += rate) {
    std::uint32_t n = std::min(rate, frames - s);
    for (std::uint32_t i = 0; i < n; ++i) {
      double t = static_cast<double>(s + i) / rate;
      block[i] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * (300 + 10 * std::sin(t / 7)) * t));
    }
    f.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n) * 2);
  }
}

// Runs the program with the arguments, all three streams on /dev/null, and waits.
bool spawn_alone(const fs::path& program, const std::vector<std::string>& args) {
  // argv holds bare pointers into name and copy, so both must outlive the spawn call and copy must
  // not grow after the pointers are taken. The list ends with a null pointer.
  std::vector<char*> argv;
  std::string name = program.string();
  argv.push_back(name.data());
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  for (int fd = 0; fd < 3; ++fd)
    posix_spawn_file_actions_addopen(&fa, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  pid_t pid = 0;
  // posix_spawn returns its error code instead of setting errno. When it isn't zero there is no
  // child to wait for.
  int rc = posix_spawn(&pid, name.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal counts as failed, as does a nonzero exit code.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Empties the folder but keeps it, so the next round writes new files rather than replacing old
// ones. It doesn't descend: a subfolder with content would make remove throw.
void clear(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
}

// Works on its own copy, so the caller's order stays. Needs at least one value; with five it takes
// the third smallest, with four the larger of the middle two.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  double minutes = 30, limit_mb = 25;
  int rounds = 5;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.starts_with("--minutes="))
      minutes = std::stod(a.substr(10));
    else if (a.starts_with("--limit-mb="))
      limit_mb = std::stod(a.substr(11));
    else if (a.starts_with("--rounds="))
      rounds = std::stoi(a.substr(9));
    else {
      std::fprintf(stderr, "usage: bench_transcription [--minutes=M] [--limit-mb=L] [--rounds=R]\n");
      return 2;
    }
  }
  auto ffmpeg_path = mv::platform::locate_program("ffmpeg");
  if (!ffmpeg_path) {
    std::fprintf(stderr, "no ffmpeg: %s\n", ffmpeg_path.error().c_str());
    return 1;
  }
  // The process id keeps runs that overlap in separate folders.
  fs::path root = fs::temp_directory_path() / ("mv_bench_transcription_" + std::to_string(::getpid()));
  fs::create_directories(root / "ours");
  fs::create_directories(root / "alone");
  fs::path wav = root / "meeting.wav";
  write_wav(wav, minutes * 60);
  auto size = fs::file_size(wav);
  // Planned here to give the lone ffmpeg run its segment length, from the same size, duration and
  // limit as the measured cut.
  auto plan = tr::plan_chunks(size, minutes * 60, limit_mb);
  if (!plan) {
    std::fprintf(stderr, "%s\n", plan.error().c_str());
    return 1;
  }
  // ffmpeg puts the segment number in place of %d, from 1 as set below. "-c copy" cuts without
  // encoding again, and "-y" overwrites without asking.
  std::string pattern = (root / "alone" / "meeting_chunk_%d.wav").string();
  std::vector<std::string> alone_args{"-i",
                                      wav.string(),
                                      "-f",
                                      "segment",
                                      "-segment_time",
                                      tr::fixed_decimals(plan->chunk_secs, 6),
                                      "-segment_start_number",
                                      "1",
                                      "-reset_timestamps",
                                      "1",
                                      "-c",
                                      "copy",
                                      "-y",
                                      pattern};
  std::printf("%.0f-minute WAV, %.1f MB, limit %.0f MB: %llu chunks of %.3f s; ffmpeg %s\n", minutes,
              static_cast<double>(size) / 1048576.0, limit_mb, static_cast<unsigned long long>(plan->count),
              plan->chunk_secs, ffmpeg_path->c_str());

  tr::Ffmpeg ffmpeg(*ffmpeg_path);
  std::vector<double> ours, alone;
  std::size_t chunk_count = 0;
  for (int r = 0; r < rounds; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    auto chunks = tr::cut_audio_chunks(ffmpeg, wav, limit_mb, root / "ours");
    // The clock is read before the result check and the clean-up, so deleting chunks isn't part of
    // the time. The lone run below is timed the same way.
    ours.push_back(seconds_since(t0));
    if (!chunks) {
      std::fprintf(stderr, "cut failed: %s\n", chunks.error().c_str());
      return 1;
    }
    chunk_count = chunks->paths.size();
    clear(root / "ours");

    t0 = std::chrono::steady_clock::now();
    if (!spawn_alone(*ffmpeg_path, alone_args)) {
      std::fprintf(stderr, "ffmpeg alone failed\n");
      return 1;
    }
    alone.push_back(seconds_since(t0));
    clear(root / "alone");
  }
  // Medians keep one slow round from shifting the ratio; above 1 it means the program's own step
  // took longer than ffmpeg alone.
  double a = median(ours), b = median(alone);
  std::printf("audio step (%zu chunks)   median %.3f s over %d rounds\n", chunk_count, a, rounds);
  std::printf("ffmpeg alone (one run)   median %.3f s\n", b);
  std::printf("ratio                    %.2fx\n", a / b);
  fs::remove_all(root);
  return 0;
}
