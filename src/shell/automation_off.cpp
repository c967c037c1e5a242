/*
 * Supplies the automation functions with empty bodies; `automation_requested` answers false
 * whatever the arguments, and the configuration and state stay unchanged.
 */
#include "shell/automation.h"

namespace mv::shell {

bool automation_requested(int, char**) { return false; }

void enable_automation(WebKitWebContext*, WebKitWebView*, const AppConfig&) {}

void use_stand_in_update_endpoint(AppConfig&) {}

void use_stand_in_service_addresses(mv::lib::ManagedState&) {}

}  // namespace mv::shell
