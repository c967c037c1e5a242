#pragma once

#include "lib/app.h"

namespace mv::shell {
class Shell;
}

// The start-up clean-ups that the start-up hook runs after installing the menu, in this order.
// Each is filled by the subsystem that owns the routine; none can make the hook fail.
namespace mv::shell {

// Deletes the temporary recordings a previous run left behind (unless another instance is
// running) and registers this process as running; waited for.
void startup_sweep_recordings(const mv::lib::App& app);

// Blanks API keys left in job files and marks interrupted reports of the default vault failed:
// once, as a task of the runtime that starts after the window's first paint (the hook does not
// wait for it). The page's first clean-up call of the same vault finds that work done.
void startup_recover_default_vault(Shell& shell);

// Starts the cloud start-up task on the runtime and returns at once; the page hears of it
// through "cloud-ready" or "cloud-error".
void startup_cloud_registration(const mv::lib::App& app);

}  // namespace mv::shell

namespace mv::shell {

// Registers the managed state of a running system-audio capture, created empty. Filled by the
// system-audio subsystem (the state type is its own).
void register_system_audio_state(const mv::lib::App& app);

}  // namespace mv::shell
