#include "shell/startup_steps.h"

#include "cloud/registration.h"
#include "lib/runtime.h"
#include "modules/jobs/orphan_recovery.h"
#include "modules/transcription/startup.h"
#include "modules/transcription/system_audio_capture.h"
#include "shell/first_paint.h"
#include "shell/shell.h"

namespace mv::shell {

void startup_sweep_recordings(const mv::lib::App& app) { mv::transcription::sweep_orphan_recordings(app); }

void startup_recover_default_vault(Shell& shell) {
  mv::jobs::expect_startup_recovery(shell.app());
  after_first_paint(shell, [app = shell.app()] {
    app.runtime().spawn([app] { mv::jobs::cleanup_orphan_generations_at_startup(app); });
  });
}

void startup_cloud_registration(const mv::lib::App& app) { mv::cloud::spawn_cloud_startup_registration(app); }

}  // namespace mv::shell

namespace mv::shell {

void register_system_audio_state(const mv::lib::App& app) {
  (void)app.state().get<mv::transcription::SystemAudioState>();
  // This run's start, against which reports and recordings left by an earlier run are told
  // from this run's own, is taken before the page can call anything.
  (void)mv::jobs::startup_recovery(app);
  (void)mv::transcription::recordings_instance(app);
}

}  // namespace mv::shell
