#pragma once

#include <webkit2/webkit2.h>

#include "lib/app.h"
#include "shell/app_config.h"

// WebDriver control of the window. Only the test build of the program (mavrel-vuvod-e2e)
// supports it; in the shipped program these functions do nothing.
namespace mv::shell {

// True when the test build was started with "--automation".
bool automation_requested(int argc, char** argv);

// Lets a WebDriver session drive `view`.
void enable_automation(WebKitWebContext* context, WebKitWebView* view, const AppConfig& config);

// The test build's stand-ins for the outside services, so that its suites reach only fake
// servers on this machine: the update manifest's address replaces the compiled endpoints
// (MAVREL_E2E_UPDATE_ENDPOINT, an HTTPS address as the updater requires), and the cloud
// account, cloud proxy, Anthropic and Groq bases replace the deployment's
// (MAVREL_E2E_CLOUD_ACCOUNT_BASE, MAVREL_E2E_CLOUD_PROXY_BASE, MAVREL_E2E_ANTHROPIC_BASE,
// MAVREL_E2E_GROQ_BASE). An unset or empty variable keeps the compiled address.
void use_stand_in_update_endpoint(AppConfig& config);
void use_stand_in_service_addresses(mv::lib::ManagedState& state);

}  // namespace mv::shell
