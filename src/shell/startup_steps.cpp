#include "shell/startup_steps.h"

#include "cloud/registration.h"
#include "modules/transcription/startup.h"
#include "modules/transcription/system_audio_capture.h"

namespace mv::shell {

void startup_sweep_recordings(const mv::lib::App& app) { mv::transcription::sweep_orphan_recordings(app); }

// Filled by the background-report subsystem: cleanup_orphan_generations_at_startup(app).
void startup_recover_default_vault(const mv::lib::App&) {}

void startup_cloud_registration(const mv::lib::App& app) { mv::cloud::spawn_cloud_startup_registration(app); }

}  // namespace mv::shell

namespace mv::shell {

void register_system_audio_state(const mv::lib::App& app) {
  (void)app.state().get<mv::transcription::SystemAudioState>();
}

}  // namespace mv::shell
