// System-audio capture commands.

#include <nlohmann/json.hpp>

#include "lib/command.h"
#include "modules/transcription/startup.h"
#include "modules/transcription/system_audio_capture.h"

namespace mv::commands {

// Offers starting, stopping and querying system-audio capture as commands without arguments. Start
// and stop share one SystemAudioState held by the app, which links the two calls.
std::vector<lib::Command> system_audio_commands();

namespace {

namespace tr = mv::transcription;
using lib::Mode;
using lib::Reply;

Reply start_system_audio_capture(const lib::App& app) {
  // Registers the app before capture starts, so the registration is already in place when the
  // start call runs.
  tr::register_recordings_instance(app);
  auto r = tr::start_system_audio_capture(app.state().get<tr::SystemAudioState>());
  // The success value becomes JSON, while an error is rewrapped to fit the Reply type.
  if (!r) return core::fail(r.error());
  return tr::to_json(*r);
}

Reply stop_system_audio_capture(const lib::App& app) {
  auto r = tr::stop_system_audio_capture(app.state().get<tr::SystemAudioState>());
  if (!r) return core::fail(r.error());
  return tr::to_json(*r);
}

Reply system_audio_support(const lib::App&) { return tr::system_audio_support_json(); }

}  // namespace

std::vector<lib::Command> system_audio_commands() {
  return {
      lib::command("start_system_audio_capture", Mode::Task, &start_system_audio_capture),
      lib::command("stop_system_audio_capture", Mode::Task, &stop_system_audio_capture),
      lib::command("system_audio_support", Mode::Inline, &system_audio_support),
  };
}

}  // namespace mv::commands
