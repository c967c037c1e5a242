#pragma once

#include <webkit2/webkit2.h>

#include "lib/app.h"
#include "shell/asset_table.h"

namespace mv::shell {

class Shell;

// Answers the web view's requests for the page's origin from the embedded assets, with the
// content-security policy on HTML documents. `table` must outlive the context. A recording
// posted as raw bytes to "/__mv/temp-audio?extension=<ext>" is written as it arrives to a new
// temporary recording (as save_temp_audio keeps one), and bytes posted with "?path=<path>" are
// appended to that recording; both are answered with the bridge's envelope of its path. A GET of
// "/__mv/call?call=<the bridge's message>" runs the command through `shell` and answers with
// its envelope as the body.
void register_page_scheme(WebKitWebContext* context, const AssetTable* table, const mv::lib::App& app, Shell& shell);

// Keeps the web view on the page's origin: links to web, mail and telephone addresses go to
// the system's handler; every other navigation away (dropped files included) is refused.
void connect_navigation(Shell& shell);

// Files dragged onto the web view go to the page as the events "drag-enter", "drag-over",
// "drag-drop" ({paths, position} in device pixels) and "drag-leave", instead of being opened.
void connect_file_drop(Shell& shell);

// Downloads started by the page ask for their destination with the system's save dialog.
void connect_downloads(Shell& shell, WebKitWebContext* context);

// Opens `uri` with the system's default handler; `done` gets an error text or empty.
void launch_uri(const std::string& uri, std::function<void(std::string error)> done);

}  // namespace mv::shell
