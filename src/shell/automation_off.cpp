#include "shell/automation.h"

namespace mv::shell {

bool automation_requested(int, char**) { return false; }

void enable_automation(WebKitWebContext*, WebKitWebView*, const AppConfig&) {}

}  // namespace mv::shell
