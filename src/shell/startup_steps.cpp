#include "shell/startup_steps.h"

#include "cloud/registration.h"

namespace mv::shell {

// Filled by the recordings subsystem: sweep_orphan_recordings().
void startup_sweep_recordings() {}

// Filled by the background-report subsystem: cleanup_orphan_generations_at_startup(app).
void startup_recover_default_vault(const mv::lib::App&) {}

void startup_cloud_registration(const mv::lib::App& app) { mv::cloud::spawn_cloud_startup_registration(app); }

}  // namespace mv::shell

namespace mv::shell {

// Filled by the system-audio subsystem: app.state().get<SystemAudioState>().
void register_system_audio_state(const mv::lib::App&) {}

}  // namespace mv::shell
