#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/record.h"
#include "modules/transcription/normalize.h"

namespace mv::transcription {

// The system-audio offset fragment of the mix graph for `sys_lead_ms` (empty when 0 or when
// its magnitude is above 30000, which is also logged).
std::string meeting_offset_fragment(std::int64_t sys_lead_ms);
// The complete filter graph of the mix.
std::string meeting_filter_graph(std::int64_t sys_lead_ms);
// The 17 arguments of the mix and the 23 of the split.
std::vector<std::string> meeting_mix_args(const std::string& mic, const std::string& sys, const std::string& graph,
                                          const std::string& out);
std::vector<std::string> meeting_split_args(const std::string& mixed, const std::string& mic_out,
                                            const std::string& sys_out);

struct MeetingSplit {
  std::string local_path;
  std::string remote_path;
  static const core::Record<MeetingSplit>& record_spec();
};

// Joins a microphone and a system-audio temporary recording into
// "mavrel_recording_<uuid>_meeting.m4a" (microphone left, system right) and gives its path.
// The sources are deleted unless the mix came out clearly shorter than the longer source or
// could not be measured at all.
core::Result<std::string> mix_meeting_audio(const Ffmpeg& ffmpeg, const std::string& mic_path,
                                            const std::string& system_path, std::int64_t sys_lead_ms);
// Splits a mixed meeting file into "<stem>_micsplit.mp3" and "<stem>_syssplit.mp3".
core::Result<MeetingSplit> split_meeting_audio(const Ffmpeg& ffmpeg, const std::string& mixed_path);

}  // namespace mv::transcription
