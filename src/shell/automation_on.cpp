// Test build only: WebDriver sessions may drive the main window.
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "modules/llm/service_addresses.h"
#include "shell/automation.h"

namespace mv::shell {

namespace {

// The browser name a WebDriver client asks for.
constexpr const char* kBrowserName = "mavrel-vuvod";

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer view) { return WEBKIT_WEB_VIEW(view); }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, kBrowserName);
  webkit_application_info_set_version(info, 0, 3, 11);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), view);
}

// The value of `name`, when it is set and not empty.
const char* stand_in(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? v : nullptr;
}

}  // namespace

bool automation_requested(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--automation") == 0) return true;
  return false;
}

void enable_automation(WebKitWebContext* context, WebKitWebView* view, const AppConfig&) {
  // Driven sessions record from the web view's own test microphone, not from a real device.
  webkit_settings_set_enable_mock_capture_devices(webkit_web_view_get_settings(view), TRUE);
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
}

void use_stand_in_update_endpoint(AppConfig& config) {
  if (const char* endpoint = stand_in("MAVREL_E2E_UPDATE_ENDPOINT")) config.updater.endpoints = {endpoint};
}

void use_stand_in_service_addresses(mv::lib::ManagedState& state) {
  auto& bases = state.get<mv::llm::ServiceAddresses>();
  const std::pair<const char*, std::string*> stand_ins[] = {
      {"MAVREL_E2E_CLOUD_ACCOUNT_BASE", &bases.cloud_account},
      {"MAVREL_E2E_CLOUD_PROXY_BASE", &bases.cloud_proxy},
      {"MAVREL_E2E_ANTHROPIC_BASE", &bases.anthropic},
      {"MAVREL_E2E_GROQ_BASE", &bases.groq},
  };
  for (const auto& [name, base] : stand_ins)
    if (const char* v = stand_in(name)) *base = v;
}

}  // namespace mv::shell
