/*
 * Hands addresses, files and folders named by the page to the desktop. Each command reads its
 * argument, refuses with an error text if its check fails, and otherwise passes the reply along
 * with the launch, so the page hears how it ended. Revealing an item first asks the file manager
 * over the session bus and launches the parent folder only if that fails.
 */
#include <gio/gio.h>

#include <memory>

#include "shell/permissions.h"
#include "shell/plugins.h"
#include "shell/shell.h"
#include "shell/view_setup.h"

namespace mv::shell {

namespace {

// An empty error string from launch_uri means success and is answered with null; other text goes
// back as the failure.
void reply_launch(const std::string& uri, ShellReply reply) {
  launch_uri(uri, [reply = std::move(reply)](const std::string& error) {
    if (error.empty())
      reply(true, nullptr);
    else
      reply(false, error);
  });
}

// Asks the desktop's file manager to show the item; falls back to opening its folder.
void reveal(const std::string& path, ShellReply reply) {
  GFile* file = g_file_new_for_path(path.c_str());
  gchar* uri = g_file_get_uri(file);
  GFile* parent = g_file_get_parent(file);
  // The root has no parent, so its own address serves as the fallback.
  gchar* parent_uri = parent ? g_file_get_uri(parent) : g_strdup(uri);
  struct Job {
    std::string parent_uri;
    ShellReply reply;
  };
  // The job keeps its own copy of the folder's address, as the strings here are freed before the
  // bus answers.
  auto* job = new Job{parent_uri, std::move(reply)};
  const gchar* uris[] = {uri, nullptr};
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) {
    std::unique_ptr<Job> j(job);
    reply_launch(j->parent_uri, std::move(j->reply));
  } else {
    // The call waits up to 5000 ms without blocking this function. A missing file manager, an
    // error or a timeout gives a null result, which leads to the fallback.
    g_dbus_connection_call(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Job> j(static_cast<Job*>(data));
          GError* error = nullptr;
          GVariant* v = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
          if (v != nullptr) {
            g_variant_unref(v);
            j->reply(true, nullptr);
            return;
          }
          g_error_free(error);
          reply_launch(j->parent_uri, std::move(j->reply));
        },
        job);
    // The pending call holds its own reference to the connection.
    g_object_unref(bus);
  }
  g_free(uri);
  g_free(parent_uri);
  if (parent) g_object_unref(parent);
  g_object_unref(file);
}

}  // namespace

void register_opener_plugin(ShellCommands& commands) {
  commands["opener:open_url"] = [](Shell&, const nlohmann::json& args, ShellReply reply) {
    const std::string url = text_arg(args, "url");
    if (!opener_may_open(url)) {
      reply(false, "Not allowed to open url " + url);
      return;
    }
    reply_launch(url, std::move(reply));
  };
  commands["opener:open_path"] = [](Shell&, const nlohmann::json& args, ShellReply reply) {
    const std::string path = text_arg(args, "path");
    if (!opener_may_open_path(path)) {
      reply(false, open_path_refusal(path));
      return;
    }
    GFile* file = g_file_new_for_path(path.c_str());
    // The path becomes a file URI, in which a space, for example, is written "%20".
    gchar* uri = g_file_get_uri(file);
    std::string text = uri;
    g_free(uri);
    g_object_unref(file);
    reply_launch(text, std::move(reply));
  };
  commands["opener:reveal_item_in_dir"] = [](Shell&, const nlohmann::json& args, ShellReply reply) {
    const std::string path = text_arg(args, "path");
    // A relative path would be resolved against this process's working directory, which the page
    // doesn't choose.
    if (path.empty() || !g_path_is_absolute(path.c_str())) {
      reply(false, "Not an absolute path: " + path);
      return;
    }
    reveal(path, std::move(reply));
  };
}

void register_runner_plugin(ShellCommands& commands) {
  // Only `open` of the runner is offered to the page; running programs is the back end's.
  commands["shell:open"] = [](Shell&, const nlohmann::json& args, ShellReply reply) {
    const std::string url = text_arg(args, "path");
    if (!runner_may_open(url)) {
      reply(false, "Not allowed to open path " + url);
      return;
    }
    reply_launch(url, std::move(reply));
  };
}

}  // namespace mv::shell
