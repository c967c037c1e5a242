/*
 * Shows file choosers and message boxes for the page and answers each call later, when the user
 * responds. Each command picks a chooser action or a box kind and hands its reply to run_chooser
 * or run_box, which stores it in a heap job, connects the response signal and returns without
 * waiting. The response handler takes the job back and replies with success whatever the user
 * chose: a cancelled chooser gives null, a declined question false.
 */
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/plugins.h"
#include "shell/shell.h"

namespace mv::shell {

namespace {

// The result refers into `args` or to one static empty object, not to a temporary, so `args` must
// outlive its use.
const nlohmann::json& options_of(const nlohmann::json& args) {
  static const nlohmann::json kEmpty = nlohmann::json::object();
  if (args.is_object())
    if (auto it = args.find("options"); it != args.end() && it->is_object()) return *it;
  return kEmpty;
}

// Only a JSON true counts; a missing key, 1 or "true" reads as false.
bool flag(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_boolean() && it->get<bool>();
}

void add_filters(GtkFileChooser* chooser, const nlohmann::json& o) {
  auto it = o.find("filters");
  if (it == o.end() || !it->is_array()) return;
  for (const auto& f : *it) {
    if (!f.is_object()) continue;
    // The new filter's floating reference is taken over by the chooser, so nothing is freed here.
    // An extension "pdf" becomes the pattern "*.pdf".
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, text_arg(f, "name").c_str());
    if (auto ext = f.find("extensions"); ext != f.end() && ext->is_array())
      for (const auto& e : *ext)
        if (e.is_string()) gtk_file_filter_add_pattern(filter, ("*." + e.get<std::string>()).c_str());
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

struct ChooserJob {
  GtkFileChooserNative* native;
  bool multiple;
  ShellReply reply;
};

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Takes the job back from the signal, so it is freed on return and must not be used by a second
  // response.
  std::unique_ptr<ChooserJob> job(static_cast<ChooserJob*>(data));
  nlohmann::json result = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    std::vector<std::string> paths;
    // GTK hands over both the list and its strings: each name is copied and freed here, the nodes
    // afterwards.
    for (GSList* l = files; l != nullptr; l = l->next) {
      paths.emplace_back(static_cast<char*>(l->data));
      g_free(l->data);
    }
    g_slist_free(files);
    // A caller that asked for several files gets an array even for one; otherwise the answer is a
    // plain string.
    if (job->multiple)
      result = paths;
    else if (!paths.empty())
      result = paths.front();
  }
  job->reply(true, result);
  // Drops the reference made in run_chooser, since a native chooser isn't owned by its parent
  // window.
  g_object_unref(job->native);
}

void run_chooser(Shell& shell, GtkFileChooserAction action, const nlohmann::json& o, ShellReply reply) {
  std::string title = text_arg(o, "title");
  GtkFileChooserNative* native =
      gtk_file_chooser_native_new(title.empty() ? nullptr : title.c_str(), shell.window(), action, nullptr, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(native);
  // Folder and save choosers ignore `multiple`, so they answer with one string or null.
  const bool multiple = action == GTK_FILE_CHOOSER_ACTION_OPEN && flag(o, "multiple");
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  if (action == GTK_FILE_CHOOSER_ACTION_SAVE) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  add_filters(chooser, o);
  if (std::string def = text_arg(o, "defaultPath"); !def.empty()) {
    // When saving, a default without a slash, such as "report.pdf", only fills in the name, while
    // "/home/a/report.pdf" opens "/home/a" and fills in "report.pdf". When opening, an existing
    // folder is entered and another path is handed over as the file to select.
    if (action == GTK_FILE_CHOOSER_ACTION_SAVE && def.find('/') == std::string::npos) {
      gtk_file_chooser_set_current_name(chooser, def.c_str());
    } else if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
      gchar* dir = g_path_get_dirname(def.c_str());
      gchar* base = g_path_get_basename(def.c_str());
      gtk_file_chooser_set_current_folder(chooser, dir);
      gtk_file_chooser_set_current_name(chooser, base);
      g_free(dir);
      g_free(base);
    } else if (g_file_test(def.c_str(), G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(chooser, def.c_str());
    } else {
      gtk_file_chooser_set_filename(chooser, def.c_str());
    }
  }
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  auto* job = new ChooserJob{native, multiple, std::move(reply)};
  g_signal_connect(native, "response", G_CALLBACK(on_chooser_response), job);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

enum class Box { Message, Confirm, Ask };

void run_box(Shell& shell, Box box, const nlohmann::json& args, ShellReply reply) {
  const std::string kind = text_arg(args, "kind");
  // An error or warning kind decides the look of any box; without one, a message shows as
  // information and the others as a question.
  const GtkMessageType type = kind == "error"       ? GTK_MESSAGE_ERROR
                              : kind == "warning"   ? GTK_MESSAGE_WARNING
                              : box == Box::Message ? GTK_MESSAGE_INFO
                                                    : GTK_MESSAGE_QUESTION;
  const GtkButtonsType buttons = box == Box::Message   ? GTK_BUTTONS_OK
                                 : box == Box::Confirm ? GTK_BUTTONS_OK_CANCEL
                                                       : GTK_BUTTONS_YES_NO;
  // The "%s" keeps percent signs in the page's text from being read as format directives.
  GtkWidget* dialog = gtk_message_dialog_new(shell.window(), GTK_DIALOG_DESTROY_WITH_PARENT, type, buttons, "%s",
                                             text_arg(args, "message").c_str());
  const std::string title = text_arg(args, "title");
  gtk_window_set_title(GTK_WINDOW(dialog), title.empty() ? shell.config().product_name.c_str() : title.c_str());
  // Message boxes leave the page running; questions hold the window until answered.
  gtk_window_set_modal(GTK_WINDOW(dialog), box != Box::Message);
  struct Job {
    Box box;
    ShellReply reply;
  };
  auto* job = new Job{box, std::move(reply)};
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                     std::unique_ptr<Job> j(static_cast<Job*>(data));
                     // The box goes before the reply is sent. For a question only OK or Yes gives
                     // true, so Cancel, No and closing the box answer false.
                     gtk_widget_destroy(GTK_WIDGET(d));
                     if (j->box == Box::Message)
                       j->reply(true, nullptr);
                     else
                       j->reply(true, response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES);
                   }),
                   job);
  gtk_widget_show(dialog);
}

}  // namespace

void register_dialog_plugin(ShellCommands& commands) {
  commands["dialog:open"] = [](Shell& s, const nlohmann::json& args, ShellReply reply) {
    const auto& o = options_of(args);
    run_chooser(s, flag(o, "directory") ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, o,
                std::move(reply));
  };
  commands["dialog:save"] = [](Shell& s, const nlohmann::json& args, ShellReply reply) {
    run_chooser(s, GTK_FILE_CHOOSER_ACTION_SAVE, options_of(args), std::move(reply));
  };
  commands["dialog:message"] = [](Shell& s, const nlohmann::json& args, ShellReply reply) {
    run_box(s, Box::Message, args, std::move(reply));
  };
  commands["dialog:confirm"] = [](Shell& s, const nlohmann::json& args, ShellReply reply) {
    run_box(s, Box::Confirm, args, std::move(reply));
  };
  commands["dialog:ask"] = [](Shell& s, const nlohmann::json& args, ShellReply reply) {
    run_box(s, Box::Ask, args, std::move(reply));
  };
}

}  // namespace mv::shell
