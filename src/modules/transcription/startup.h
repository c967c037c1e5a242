#pragma once

#include "lib/app.h"

namespace mv::transcription {

// The start-up step of recording: registers this process as a running instance and removes
// the recordings left behind by earlier runs (unless another instance is running).
void sweep_orphan_recordings(const lib::App& app);
// Registers this process as a running instance (done before it creates temporary recordings).
void register_recordings_instance(const lib::App& app);
// This process's running instance (its live recordings' locks, its start).
class RecordingsInstance;
RecordingsInstance& recordings_instance(const lib::App& app);

}  // namespace mv::transcription
