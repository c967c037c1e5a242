/*
 * Connects the app object to the recordings code: each function fetches the RecordingsInstance
 * from the app's state, then hands it on or calls it.
 */
#include "modules/transcription/startup.h"

#include "modules/transcription/temp_recordings.h"

namespace mv::transcription {

void sweep_orphan_recordings(const lib::App& app) { sweep_orphan_recordings(app.state().get<RecordingsInstance>()); }

void register_recordings_instance(const lib::App& app) { app.state().get<RecordingsInstance>().register_running(); }

RecordingsInstance& recordings_instance(const lib::App& app) { return app.state().get<RecordingsInstance>(); }

}  // namespace mv::transcription
