#pragma once

#include <array>
#include <string_view>

// The page's permission grant: which commands of the shell and its plugins the page of the
// main window may call. Application commands need no grant. A shell command's full name is
// "<plugin>:<command>"; anything not listed here is refused.
namespace mv::config {

// The window the grant is for. The grant holds only for the page served from the program's own
// assets; a page of any other origin shown in the window gets none of these commands.
inline constexpr std::string_view kGrantWindow = "main";

// The opener's `open_path` is granted for vault folders and documents only (see
// shell::opener_may_open_path): never for a program or a desktop launcher.
// The external-program runner's `execute` is deliberately absent: the page never runs programs;
// only the back end starts ffmpeg.
inline constexpr std::array<std::string_view, 102> kGrantedCommands{
    "app:bundle_type",
    "app:identifier",
    "app:name",
    "app:register_listener",
    "app:remove_listener",
    "app:shell_version",
    "app:version",
    "dialog:ask",
    "dialog:confirm",
    "dialog:message",
    "dialog:open",
    "dialog:save",
    "event:emit",
    "event:emit_to",
    "event:listen",
    "event:unlisten",
    "image:from_bytes",
    "image:from_path",
    "image:new",
    "image:rgba",
    "image:size",
    "menu:append",
    "menu:create_default",
    "menu:get",
    "menu:insert",
    "menu:is_checked",
    "menu:is_enabled",
    "menu:items",
    "menu:new",
    "menu:popup",
    "menu:prepend",
    "menu:remove",
    "menu:remove_at",
    "menu:set_accelerator",
    "menu:set_as_app_menu",
    "menu:set_as_help_menu_for_nsapp",
    "menu:set_as_window_menu",
    "menu:set_as_windows_menu_for_nsapp",
    "menu:set_checked",
    "menu:set_enabled",
    "menu:set_icon",
    "menu:set_text",
    "menu:text",
    "opener:open_path",
    "opener:open_url",
    "opener:reveal_item_in_dir",
    "path:basename",
    "path:dirname",
    "path:extname",
    "path:is_absolute",
    "path:join",
    "path:normalize",
    "path:resolve",
    "path:resolve_directory",
    "process:restart",
    "resources:close",
    "shell:open",
    "tray:get_by_id",
    "tray:new",
    "tray:remove_by_id",
    "tray:set_icon",
    "tray:set_icon_as_template",
    "tray:set_menu",
    "tray:set_show_menu_on_left_click",
    "tray:set_temp_dir_path",
    "tray:set_title",
    "tray:set_tooltip",
    "tray:set_visible",
    "updater:check",
    "updater:download",
    "updater:download_and_install",
    "updater:install",
    "webview:get_all_webviews",
    "webview:internal_toggle_devtools",
    "webview:webview_position",
    "webview:webview_size",
    "window:available_monitors",
    "window:current_monitor",
    "window:cursor_position",
    "window:get_all_windows",
    "window:inner_position",
    "window:inner_size",
    "window:internal_toggle_maximize",
    "window:is_always_on_top",
    "window:is_closable",
    "window:is_decorated",
    "window:is_enabled",
    "window:is_focused",
    "window:is_fullscreen",
    "window:is_maximizable",
    "window:is_maximized",
    "window:is_minimizable",
    "window:is_minimized",
    "window:is_resizable",
    "window:is_visible",
    "window:monitor_from_point",
    "window:outer_position",
    "window:outer_size",
    "window:primary_monitor",
    "window:scale_factor",
    "window:theme",
    "window:title",
};

// Scope of the opener: the addresses it may open ("*" stands for any text).
inline constexpr std::array<std::string_view, 4> kOpenerUrlPatterns{"mailto:*", "tel:*", "http://*", "https://*"};

// The runner's own check of addresses given to its `open`.
inline constexpr std::string_view kRunnerOpenPattern = R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

}  // namespace mv::config
