// Files the page makes for the user (a settings export, a printed overview saved as HTML) leave
// the page as browser downloads. Each one asks where to save it with the system's save dialog;
// nothing is written until the user has chosen a place, and a cancelled dialog cancels the
// download.

#include <memory>

#include "shell/shell.h"
#include "shell/view_setup.h"

namespace mv::shell {

namespace {

struct SaveChoice {
  WebKitDownload* download;  // owned reference, released when the dialog answers
  GtkFileChooserNative* native;
};

void on_save_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<SaveChoice> choice(static_cast<SaveChoice*>(data));
  if (response == GTK_RESPONSE_ACCEPT) {
    gchar* uri = gtk_file_chooser_get_uri(GTK_FILE_CHOOSER(dialog));
    // The dialog has already asked before replacing an existing file.
    webkit_download_set_allow_overwrite(choice->download, TRUE);
    webkit_download_set_destination(choice->download, uri);
    g_free(uri);
  } else {
    webkit_download_cancel(choice->download);
  }
  g_object_unref(choice->native);
  g_object_unref(choice->download);
}

gboolean on_decide_destination(WebKitDownload* download, const gchar* suggested, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  GtkFileChooserNative* native =
      gtk_file_chooser_native_new("Save file", shell->window(), GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(native);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (suggested != nullptr && *suggested != '\0') gtk_file_chooser_set_current_name(chooser, suggested);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  auto* choice = new SaveChoice{WEBKIT_DOWNLOAD(g_object_ref(download)), native};
  g_signal_connect(native, "response", G_CALLBACK(on_save_response), choice);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
  return TRUE;  // the destination is set when the dialog answers
}

void on_download_failed(WebKitDownload*, GError* error, gpointer) {
  if (error != nullptr && !g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER))
    g_warning("a download failed: %s", error->message);
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), data);
  g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), nullptr);
}

}  // namespace

void connect_downloads(Shell& shell, WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), &shell);
}

}  // namespace mv::shell
