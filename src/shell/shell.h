#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json_fwd.hpp>

#include "lib/app.h"
#include "shell/app_config.h"
#include "shell/shell_commands.h"

// The desktop shell: the main window with its menu slot and web view, the page's scheme, the
// bridge between the page and the command table, and the end of the process.
namespace mv::shell {

class Shell {
 public:
  Shell(AppConfig config, ShellCommands commands, bool automation);
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // Creates the main window showing the page. Main thread.
  void create_main_window();
  // Runs the event loop; returns the exit code once it ends.
  int run_loop();
  // Ends the event loop at once; the process then exits with `code`. Main thread.
  void quit(int code);
  // The main window is gone: nothing more is sent to its view.
  void window_destroyed() {
    view_ = nullptr;
    window_ = nullptr;
  }

  // Sends an event to the page; callable from any thread.
  void emit(const std::string& event, const nlohmann::json& payload);
  // Runs `fn` on the main thread (at once when called there).
  static void post_to_main(std::function<void()> fn);
  bool on_main_thread() const { return std::this_thread::get_id() == main_thread_; }

  const AppConfig& config() const { return config_; }
  const mv::lib::App& app() const { return app_; }
  GtkWindow* window() const { return window_; }
  GtkBox* menu_slot() const { return menu_slot_; }
  WebKitWebView* view() const { return view_; }

  // One call from the page, answered through `reply` on the main thread. With `text`, the
  // application's commands are answered through it instead, with the envelope's JSON text,
  // which the thread that answers writes (a large reply is never written on the main thread).
  void dispatch(const std::string& cmd, nlohmann::json args, ShellReply reply,
                std::function<void(std::string envelope)> text = {});

 private:
  void emit_on_main(const std::string& event, const nlohmann::json& payload);

  AppConfig config_;
  ShellCommands commands_;
  bool automation_;
  std::thread::id main_thread_;
  mv::lib::App app_;
  GtkWindow* window_ = nullptr;
  GtkBox* menu_slot_ = nullptr;
  WebKitWebView* view_ = nullptr;
  int exit_code_ = 0;
};

// Runs `fn` inside a GTK callback: an exception escaping it is a fatal error of the main
// thread (message on standard error, exit code 101).
void guarded(const char* where, const std::function<void()>& fn) noexcept;

}  // namespace mv::shell
