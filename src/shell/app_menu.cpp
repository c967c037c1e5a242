/*
 * Builds a GTK menu bar with File, Edit and Help menus and puts it in the shell's menu slot. Each
 * item carries its context as signal data: the shell for Exit and About, a small `EditAction` for
 * the editing commands. The old bar is removed only once the new one is complete, so a failure on
 * the way leaves the old menu in place.
 */
#include "shell/app_menu.h"

#include "shell/shell.h"

namespace mv::shell {

namespace {

struct EditAction {
  Shell* shell;
  const char* command;
};

void on_exit(GtkMenuItem*, gpointer data) {
  // Ends the loop at once: no close request reaches the window and the page is not asked.
  static_cast<Shell*>(data)->quit(0);
}

void on_edit(GtkMenuItem*, gpointer data) {
  auto* a = static_cast<EditAction*>(data);
  // The view is looked up at click time, and the command is dropped when there is none.
  if (WebKitWebView* view = a->shell->view()) webkit_web_view_execute_editing_command(view, a->command);
}

void on_about(GtkMenuItem*, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  const auto& c = shell->config();
  // The property list is variadic, so the closing nullptr is what ends it.
  gtk_show_about_dialog(shell->window(), "program-name", c.product_name.c_str(), "version", c.version.c_str(), nullptr);
}

// Returns the inner menu, to which items are appended; `bar` receives the item that opens it. Null
// means a widget could not be made.
GtkWidget* submenu(GtkWidget* bar, const char* label) {
  GtkWidget* item = gtk_menu_item_new_with_label(label);
  GtkWidget* menu = gtk_menu_new();
  if (item == nullptr || menu == nullptr) return nullptr;
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), menu);
  gtk_menu_shell_append(GTK_MENU_SHELL(bar), item);
  return menu;
}

}  // namespace

std::expected<void, std::string> install_app_menu(Shell& shell) {
  if (shell.menu_slot() == nullptr) return std::unexpected(std::string("the main window has no menu slot"));
  GtkWidget* bar = gtk_menu_bar_new();
  if (bar == nullptr) return std::unexpected(std::string("could not create the menu bar"));

  GtkWidget* file = submenu(bar, "File");
  if (file == nullptr) return std::unexpected(std::string("could not create the File menu"));
  const std::string exit_label = "Exit " + shell.config().product_name;
  GtkWidget* exit_item = gtk_menu_item_new_with_label(exit_label.c_str());
  // The handler gets the shell's bare address, so the shell must outlive the menu.
  g_signal_connect(exit_item, "activate", G_CALLBACK(on_exit), &shell);
  gtk_menu_shell_append(GTK_MENU_SHELL(file), exit_item);

  GtkWidget* edit = submenu(bar, "Edit");
  if (edit == nullptr) return std::unexpected(std::string("could not create the Edit menu"));
  struct Item {
    const char* label;  // "_" marks the access key
    const char* command;
  };
  // The null label marks the separator's place. The command strings are kept by pointer in each
  // `EditAction`, so they must be constants that outlive the menu.
  static constexpr Item kEdit[] = {
      {"Undo", WEBKIT_EDITING_COMMAND_UNDO},
      {"Redo", WEBKIT_EDITING_COMMAND_REDO},
      {nullptr, nullptr},
      {"Cu_t", WEBKIT_EDITING_COMMAND_CUT},
      {"_Copy", WEBKIT_EDITING_COMMAND_COPY},
      {"_Paste", WEBKIT_EDITING_COMMAND_PASTE},
      {"Select _All", WEBKIT_EDITING_COMMAND_SELECT_ALL},
  };
  for (const auto& it : kEdit) {
    if (it.label == nullptr) {
      gtk_menu_shell_append(GTK_MENU_SHELL(edit), gtk_separator_menu_item_new());
      continue;
    }
    GtkWidget* item = gtk_menu_item_new_with_mnemonic(it.label);
    auto* action = new EditAction{&shell, it.command};
    // The signal connection owns `action`: the lambda is its destroy notify and deletes it when
    // the handler is disconnected, as happens when the item is destroyed.
    g_signal_connect_data(
        item, "activate", G_CALLBACK(on_edit), action,
        [](gpointer p, GClosure*) { delete static_cast<EditAction*>(p); }, GConnectFlags{});
    gtk_menu_shell_append(GTK_MENU_SHELL(edit), item);
  }

  GtkWidget* help = submenu(bar, "Help");
  if (help == nullptr) return std::unexpected(std::string("could not create the Help menu"));
  const std::string about_label = "About " + shell.config().product_name;
  GtkWidget* about = gtk_menu_item_new_with_label(about_label.c_str());
  g_signal_connect(about, "activate", G_CALLBACK(on_about), &shell);
  gtk_menu_shell_append(GTK_MENU_SHELL(help), about);

  // A menu installed before is released.
  GList* old = gtk_container_get_children(GTK_CONTAINER(shell.menu_slot()));
  // Destroying a child changes the container, but the list from gtk_container_get_children is a
  // separate copy, so the walk stays valid. g_list_free then frees just the list's nodes.
  for (GList* l = old; l != nullptr; l = l->next) gtk_widget_destroy(GTK_WIDGET(l->data));
  g_list_free(old);
  gtk_box_pack_start(shell.menu_slot(), bar, FALSE, FALSE, 0);
  // GTK 3 widgets start hidden, so the bar and its items must be shown explicitly.
  gtk_widget_show_all(bar);
  return {};
}

}  // namespace mv::shell
