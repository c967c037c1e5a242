#include "shell/shell.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include <nlohmann/json.hpp>

#include "lib/command_table.h"
#include "lib/memory_return.h"
#include "lib/runtime.h"
#include "shell/argument_depth.h"
#include "shell/automation.h"
#include "shell/ipc_frame.h"
#include "shell/permissions.h"
#include "shell/view_setup.h"
#include "shell/window_icon.h"

namespace mv::shell {

namespace {

// The page's script message handler. Every call is answered once with an envelope text.
constexpr const char* kHandlerName = "mv";

struct PendingReply {
  PendingReply(WebKitScriptMessageReply* r, JSCContext* c) : reply(webkit_script_message_reply_ref(r)), context(c) {
    g_object_ref(context);
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  ~PendingReply() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
};

gboolean on_ipc_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  // The reply and its script context are the web view's, used and released on the main thread
  // only: the last holder of `pending` can be the worker thread that answered, once the main
  // thread has handed its answer to the page.
  auto pending =
      std::shared_ptr<PendingReply>(new PendingReply(reply, jsc_value_get_context(value)), [shell](PendingReply* p) {
        if (shell->on_main_thread())
          delete p;
        else
          Shell::post_to_main([p] { delete p; });
      });
  // Main thread: the finished text goes to the page. The script string is made from the text's
  // bytes with their length: for a large answer that takes half the time the C-string form does
  // (about 0.3 s for 45 MB, in place of 0.6), during which the window handles nothing else.
  auto send_text = [pending](std::string text) {
    auto held = std::make_unique<std::string>(std::move(text));
    GBytes* bytes = g_bytes_new_with_free_func(
        held->data(), held->size(), [](gpointer d) { delete static_cast<std::string*>(d); }, held.get());
    (void)held.release();  // the bytes own the text now
    JSCValue* s = jsc_value_new_string_from_bytes(pending->context, bytes);
    g_bytes_unref(bytes);
    webkit_script_message_reply_return_value(pending->reply, s);
    g_object_unref(s);
  };
  auto answer = [send_text](bool ok, const nlohmann::json& v) { send_text(ascii_json(ipc_envelope(ok, v))); };
  guarded("the page bridge", [&] {
    std::optional<IpcCall> call;
    if (jsc_value_is_string(value)) {
      gchar* text = jsc_value_to_string(value);
      call = parse_ipc_call(text ? text : "");
      g_free(text);
    }
    if (!call) {
      answer(false, "invalid IPC message");
      return;
    }
    shell->dispatch(call->cmd, std::move(call->args), answer, send_text);
  });
  return TRUE;  // answered now or later through `pending`
}

gboolean on_view_close(WebKitWebView*, gpointer data) {
  static_cast<Shell*>(data)->quit(0);
  return TRUE;
}

void on_window_destroy(GtkWidget*, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  shell->window_destroyed();
  shell->quit(0);
}

std::string app_folder(const char* base, const std::string& identifier) {
  return std::string(base) + "/" + identifier + "/webview";
}

}  // namespace

void guarded(const char* where, const std::function<void()>& fn) noexcept {
  try {
    fn();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fatal error in %s: %s\n", where, e.what());
    std::fflush(stderr);
    std::_Exit(101);
  } catch (...) {
    std::fprintf(stderr, "fatal error in %s\n", where);
    std::fflush(stderr);
    std::_Exit(101);
  }
}

Shell::Shell(AppConfig config, ShellCommands commands, bool automation)
    : config_(std::move(config)),
      commands_(std::move(commands)),
      automation_(automation),
      main_thread_(std::this_thread::get_id()),
      app_(std::make_shared<mv::lib::Runtime>(),
           [this](const std::string& event, const nlohmann::json& payload) { emit(event, payload); }) {}

void Shell::post_to_main(std::function<void()> fn) {
  auto* p = new std::function<void()>(std::move(fn));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer d) -> gboolean {
        guarded("a main-thread task", *static_cast<std::function<void()>*>(d));
        return G_SOURCE_REMOVE;
      },
      p, [](gpointer d) { delete static_cast<std::function<void()>*>(d); });
}

void Shell::emit(const std::string& event, const nlohmann::json& payload) {
  if (on_main_thread()) {
    emit_on_main(event, payload);
    return;
  }
  post_to_main([this, event, payload] { emit_on_main(event, payload); });
}

void Shell::emit_on_main(const std::string& event, const nlohmann::json& payload) {
  if (view_ == nullptr) return;
  const std::string js = event_script(event, payload);
  webkit_web_view_evaluate_javascript(view_, js.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void Shell::dispatch(const std::string& cmd, nlohmann::json args, ShellReply reply,
                     std::function<void(std::string envelope)> text) {
  if (is_shell_command(cmd)) {
    // The application's commands check their arguments' nesting in the command table; the
    // shell's own are checked here, before a handler copies, writes out or walks them.
    if (auto deep = too_deep_argument(cmd, args)) {
      reply(false, std::move(*deep));
      return;
    }
    const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
    if (!is_granted(cmd, config_.window.label, uri ? uri : "")) {
      reply(false, refusal_text(cmd));
      return;
    }
    auto it = commands_.find(cmd);
    if (it == commands_.end()) {
      reply(false, mv::lib::command_not_found(cmd));
      return;
    }
    it->second(*this, args, std::move(reply));
    return;
  }
  // An application command: answers may come from a worker thread; the page is answered on
  // the main thread.
  auto shared = std::make_shared<ShellReply>(std::move(reply));
  mv::lib::Payload payload;
  payload.json = std::move(args);
  mv::lib::AnswerFn answer;
  if (text) {
    // The envelope is written by the thread that answers, from the listing's text when the
    // command wrote one; the main thread only hands the finished text to the page.
    payload.written = true;
    answer = [this, send = std::make_shared<std::function<void(std::string)>>(std::move(text))](mv::lib::Answer a) {
      std::string envelope =
          ascii_json(a.ok && !a.text.empty() ? ipc_envelope_written(std::move(a.text)) : ipc_envelope(a.ok, a.value));
      a = mv::lib::Answer{};  // released before the page copies the text
      // Once a large reply has been handed to the page and its text released (on the main
      // thread, which may be busy for a while), what it and its work used goes back to the system.
      const bool large = envelope.size() >= mv::lib::kLargeReply;
      auto deliver = [send, large](std::string text) {
        (*send)(std::move(text));
        if (large) mv::lib::return_freed_memory_soon();
      };
      if (on_main_thread()) {
        deliver(std::move(envelope));
        return;
      }
      post_to_main([deliver, envelope = std::move(envelope)]() mutable { deliver(std::move(envelope)); });
    };
  } else {
    answer = [this, shared](mv::lib::Answer a) {
      if (on_main_thread()) {
        (*shared)(a.ok, a.value);
        return;
      }
      post_to_main([shared, a = std::move(a)] { (*shared)(a.ok, a.value); });
    };
  }
  if (!mv::lib::handle_command(app_, cmd, std::move(payload), answer))
    (*shared)(false, mv::lib::command_not_found(cmd));
}

void Shell::create_main_window() {
  const auto& w = config_.window;
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  const std::string title(w.title);
  gtk_window_set_title(window_, title.c_str());
  gtk_window_set_default_size(window_, w.width, w.height);
  gtk_window_set_resizable(window_, w.resizable);
  if (w.center) gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  install_default_window_icon();
  g_signal_connect(window_, "destroy", G_CALLBACK(on_window_destroy), this);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  menu_slot_ = GTK_BOX(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(menu_slot_), FALSE, FALSE, 0);

  // Persistent storage under the user's data and cache folders, so the page's local storage
  // survives restarts.
  const std::string data_dir = app_folder(g_get_user_data_dir(), config_.identifier);
  const std::string cache_dir = app_folder(g_get_user_cache_dir(), config_.identifier);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                                                   "base-cache-directory", cache_dir.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  register_page_scheme(context, &config_.assets, app_, *this);
  connect_downloads(*this, context);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-with-reply-received::mv", G_CALLBACK(on_ipc_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandlerName, nullptr);

  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                       "is-controlled-by-automation", automation_ ? TRUE : FALSE, nullptr));
  g_object_unref(content);
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_media_stream(settings, TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  const GdkRGBA background{w.background_rgb[0] / 255.0, w.background_rgb[1] / 255.0, w.background_rgb[2] / 255.0, 1.0};
  webkit_web_view_set_background_color(view_, &background);
  if (automation_) enable_automation(context, view_, config_);
  g_object_unref(context);  // the view holds it

  connect_navigation(*this);
  connect_file_drop(*this);
  g_signal_connect(view_, "close", G_CALLBACK(on_view_close), this);

  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(view_), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_), box);
  const std::string entry = std::string(config::kPageOrigin) + "/" + std::string(w.entry);
  webkit_web_view_load_uri(view_, entry.c_str());
  gtk_widget_show_all(GTK_WIDGET(window_));
  gtk_window_present(window_);
}

void Shell::quit(int code) {
  exit_code_ = code;
  if (gtk_main_level() > 0) gtk_main_quit();
}

int Shell::run_loop() {
  gtk_main();
  return exit_code_;
}

std::string text_arg(const nlohmann::json& args, const char* key) {
  if (!args.is_object()) return {};
  auto it = args.find(key);
  return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace mv::shell
