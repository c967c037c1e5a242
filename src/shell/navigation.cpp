#include <string>

#include "shell/permissions.h"
#include "shell/shell.h"
#include "shell/view_setup.h"

namespace mv::shell {

namespace {

bool stays_in_view(const std::string& uri) {
  // The page itself, and what a page legitimately loads in frames or downloads.
  return is_local_page(uri) || uri.starts_with("about:") || uri.starts_with("blob:") || uri.starts_with("data:");
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  auto* shell = static_cast<Shell*>(data);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string uri = raw ? raw : "";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && stays_in_view(uri)) return FALSE;

  webkit_policy_decision_ignore(decision);
  // Links the user follows to web, mail or telephone addresses open in the system's handler;
  // a link that opens a new window passes the runner's check, any other the opener's scope.
  const bool user_link = webkit_navigation_action_is_user_gesture(action) ||
                         webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  const bool allowed =
      type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ? runner_may_open(uri) : opener_may_open(uri);
  if (user_link && allowed) {
    launch_uri(uri, [shell](const std::string& error) {
      if (!error.empty()) g_warning("could not open a link: %s", error.c_str());
      (void)shell;
    });
  }
  return TRUE;
}

// A page that asks for a new window gets none: the address was handled by the policy above.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// The microphone is the one device the page may use (the recorder); nothing else is granted.
gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  const char* uri = webkit_web_view_get_uri(view);
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    if (uri && is_local_page(uri) && webkit_user_media_permission_is_for_audio_device(media) &&
        !webkit_user_media_permission_is_for_video_device(media)) {
      webkit_permission_request_allow(request);
      return TRUE;
    }
  }
  webkit_permission_request_deny(request);
  return TRUE;
}

}  // namespace

void connect_navigation(Shell& shell) {
  g_signal_connect(shell.view(), "decide-policy", G_CALLBACK(on_decide_policy), &shell);
  g_signal_connect(shell.view(), "create", G_CALLBACK(on_create), &shell);
  g_signal_connect(shell.view(), "permission-request", G_CALLBACK(on_permission_request), &shell);
}

void launch_uri(const std::string& uri, std::function<void(std::string error)> done) {
  auto* cb = new std::function<void(std::string)>(std::move(done));
  g_app_info_launch_default_for_uri_async(
      uri.c_str(), nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(std::string)>> fn(static_cast<std::function<void(std::string)>*>(data));
        GError* error = nullptr;
        std::string text;
        if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
          text = error ? error->message : "could not open";
          if (error) g_error_free(error);
        }
        (*fn)(std::move(text));
      },
      cb);
}

}  // namespace mv::shell
