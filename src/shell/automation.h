#pragma once

#include <webkit2/webkit2.h>

#include "shell/app_config.h"

// WebDriver control of the window. Only the test build of the program (mavrel-vuvod-e2e)
// supports it; in the shipped program both functions do nothing.
namespace mv::shell {

// True when the test build was started with "--automation".
bool automation_requested(int argc, char** argv);

// Lets a WebDriver session drive `view`.
void enable_automation(WebKitWebContext* context, WebKitWebView* view, const AppConfig& config);

}  // namespace mv::shell
