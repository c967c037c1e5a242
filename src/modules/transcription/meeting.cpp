/*
 * Merges two recordings of one meeting into a stereo file and takes such a file apart again. The
 * mix puts the first input on the left channel and the second on the right, and the split relies
 * on that order to give each side its own file. Both operations check their input paths, run
 * ffmpeg once and remove the output of a failed run. The mix then measures all three files before
 * deciding whether the sources may be deleted.
 */
#include "modules/transcription/meeting.h"

#include <iostream>
#include <system_error>

#include "core/record_id.h"
#include "modules/transcription/chunker.h"
#include "modules/transcription/temp_recordings.h"
#include "modules/transcription/text.h"
#include "modules/transcription/work_folder.h"
#include "platform/temp_folder.h"

namespace mv::transcription {

// The spec is built on the first call and shared by later ones.
const core::Record<MeetingSplit>& MeetingSplit::record_spec() {
  static const auto spec = core::Record<MeetingSplit>("MeetingSplit")
                               .required("localPath", &MeetingSplit::local_path)
                               .required("remotePath", &MeetingSplit::remote_path);
  return spec;
}

// Gives the filters that shift the second track, ending in a comma so that the next filter can
// follow directly. A positive value cuts that much off its start, a negative one puts silence
// before it: -250 gives "adelay=delays=250:all=1,". Beyond 30 seconds either way the mix still
// goes ahead, without a shift.
std::string meeting_offset_fragment(std::int64_t ms) {
  if (ms > 30000 || ms < -30000) {
    std::cerr << "[mavrel-vault] meeting mix: implausible track offset " << std::to_string(ms) << "ms, ignoring\n";
    return "";
  }
  if (ms == 0) return "";
  if (ms < 0) return "adelay=delays=" + std::to_string(-ms) + ":all=1,";
  std::string frac = std::to_string(ms % 1000);
  // Without the leading zeros 1005 ms would read as 1.5 seconds instead of 1.005.
  frac.insert(0, 3 - frac.size(), '0');
  // Trimming keeps the old timestamps, so they are reset to start at zero.
  return "atrim=start=" + std::to_string(ms / 1000) + "." + frac + ",asetpts=PTS-STARTPTS,";
}

// `apad` extends the second track with endless silence, so a short one doesn't end the mix early;
// the length follows the first track. Both are brought to 48 kHz mono, as each fills one channel
// of the join.
std::string meeting_filter_graph(std::int64_t ms) {
  return "[0:a]aresample=48000,aformat=channel_layouts=mono[mic];[1:a]" + meeting_offset_fragment(ms) +
         "aresample=48000,aformat=channel_layouts=mono,apad[sys];[mic][sys]join=inputs=2:channel_layout=stereo[out]";
}

std::vector<std::string> meeting_mix_args(const std::string& mic, const std::string& sys, const std::string& graph,
                                          const std::string& out) {
  return {"-i",   mic,   "-i",   sys,    "-filter_complex", graph,        "-map", "[out]", "-shortest",
          "-c:a", "aac", "-b:a", "192k", "-movflags",       "+faststart", "-y",   out};
}

std::vector<std::string> meeting_split_args(const std::string& mixed, const std::string& mic_out,
                                            const std::string& sys_out) {
  // ffmpeg applies output options only to the next output path, so the rate, codec and bitrate are
  // repeated for each file.
  return {"-y",
          "-i",
          mixed,
          "-filter_complex",
          "[0:a]channelsplit=channel_layout=stereo[l][r]",
          "-map",
          "[l]",
          "-ar",
          "16000",
          "-c:a",
          "libmp3lame",
          "-b:a",
          "64k",
          mic_out,
          "-map",
          "[r]",
          "-ar",
          "16000",
          "-c:a",
          "libmp3lame",
          "-b:a",
          "64k",
          sys_out};
}

core::Result<std::string> mix_meeting_audio(const Ffmpeg& ffmpeg, const std::string& mic_path,
                                            const std::string& system_path, std::int64_t sys_lead_ms) {
  auto mic = check_temp_recording_path(mic_path);
  if (!mic) return core::fail(mic.error());
  auto sys = check_temp_recording_path(system_path);
  if (!sys) return core::fail(sys.error());
  auto tmp = platform::private_temp_folder();
  if (!tmp) return core::fail(core::MavrelError::transcription("Failed to merge meeting audio: " + tmp.error()));
  // The random part gives each mix its own name, so `-y` doesn't overwrite an earlier one.
  auto out = *tmp / (std::string(kRecordingPrefix) + core::random_uuid() + "_meeting.m4a");
  if (!is_valid_utf8(out.string())) return core::fail(core::MavrelError::validation("Invalid output path"));
  if (!is_valid_utf8(mic->string())) return core::fail(core::MavrelError::validation("Invalid mic path"));
  if (!is_valid_utf8(sys->string())) return core::fail(core::MavrelError::validation("Invalid system-audio path"));

  auto run =
      ffmpeg.run(meeting_mix_args(mic->string(), sys->string(), meeting_filter_graph(sys_lead_ms), out.string()));
  std::error_code ec;
  if (!run) {
    std::filesystem::remove(out, ec);
    return core::fail(core::MavrelError::transcription("Failed to merge meeting audio: " + run.error()));
  }

  auto work = WorkFolder::create();
  auto probe = [&](const std::filesystem::path& p) -> double {
    // A missing work folder or a failed probe counts as 0 seconds instead of failing the call,
    // since the mix already exists. For the mix itself, 0 means the sources are kept.
    if (!work) return 0;
    auto d = probe_audio_duration(ffmpeg, p, work->path());
    return d ? *d : 0;
  };
  double mic_d = probe(*mic);
  double sys_d = probe(*sys);
  double out_d = probe(out);
  // Two seconds of difference are tolerated: with a longest input of 600 s, a mix of 598.5 s lets
  // the sources go and one of 590 s keeps them. Inputs are measured before any trimming, so a
  // large offset can also lead to keeping them.
  double longest = std::max(mic_d, sys_d);
  // A mix that could not be measured is no proof that the sources are in it: keep them then.
  bool keep = (longest > 0 && longest > out_d + 2.0) || out_d <= 0;
  if (keep) {
    std::cerr << "[mavrel-vault] meeting mix is " << fixed_decimals(out_d, 1) << "s but the longest input was "
              << fixed_decimals(longest, 1)
              << "s \xE2\x80\x94 keeping both source recordings rather than deleting them\n";
  } else {
    // A failed deletion is ignored; the caller still gets the path of the mix.
    std::filesystem::remove(*mic, ec);
    std::filesystem::remove(*sys, ec);
  }
  return out.string();
}

core::Result<MeetingSplit> split_meeting_audio(const Ffmpeg& ffmpeg, const std::string& mixed_path) {
  auto mixed = check_temp_recording_path(mixed_path);
  if (!mixed) return core::fail(mixed.error());
  if (!is_valid_utf8(mixed->string())) return core::fail(core::MavrelError::validation("Invalid mixed path"));
  std::string name = mixed->filename().string();
  std::string stem = mixed->stem().string();
  // The output names derive from this stem, so splitting the same recording again overwrites the
  // earlier pair.
  if (!is_valid_utf8(name) || stem.empty()) stem = "mavrel_recording_meeting";
  auto tmp = platform::private_temp_folder();
  if (!tmp) return core::fail(core::MavrelError::transcription("Failed to split meeting audio: " + tmp.error()));
  auto mic_out = *tmp / (stem + "_micsplit.mp3");
  auto sys_out = *tmp / (stem + "_syssplit.mp3");
  if (!is_valid_utf8(mic_out.string()) || !is_valid_utf8(sys_out.string())) {
    return core::fail(core::MavrelError::validation("Invalid split path"));
  }
  auto run = ffmpeg.run(meeting_split_args(mixed->string(), mic_out.string(), sys_out.string()));
  if (!run) {
    std::error_code ec;
    // One run writes both files, so a failure may leave either behind.
    std::filesystem::remove(mic_out, ec);
    std::filesystem::remove(sys_out, ec);
    return core::fail(core::MavrelError::transcription("Failed to split meeting audio: " + run.error()));
  }
  return MeetingSplit{mic_out.string(), sys_out.string()};
}

}  // namespace mv::transcription
