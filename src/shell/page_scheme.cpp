#include <gio/gio.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "config/window.h"
#include "core/error.h"
#include "lib/app.h"
#include "lib/runtime.h"
#include "modules/transcription/startup.h"
#include "modules/transcription/temp_recordings.h"
#include "shell/ipc_frame.h"
#include "shell/paced_stream.h"
#include "shell/shell.h"
#include "shell/view_setup.h"

namespace mv::shell {

namespace {

// The page posts a recording here as its raw bytes, "?extension=<ext>" for a new recording
// being made ("mavrel_live_…") or "?path=<its path>" to append to one, piece by piece while it
// records; the answer is the bridge's envelope with the file's path. The body is read from
// the web view's stream a chunk at a time, each written before the next is read.
constexpr std::string_view kTempAudioPath = "/__mv/temp-audio";
// The page asks for a command whose answer is large here, "?call=<the bridge's message>", and
// gets the bridge's envelope as the response body: the program hands the web view the finished
// text as bytes, without making it a script value of its own first.
constexpr std::string_view kCallPath = "/__mv/call";
// Only these reads are answered at that address: an address can stand in a document the page
// shows (an image of a report), and must never run a command that changes anything.
constexpr std::array<std::string_view, 5> kAddressedCommands = {"get_vault_persons", "get_cached_vault_persons",
                                                                "get_all_persons_summary", "list_appointments",
                                                                "get_time_entries"};
// Bytes read from the request body at a time.
constexpr gsize kChunk = gsize{1} << 20;

// Bodies longer than this are handed to the web view in paced bursts (paced_stream.h).
constexpr gint64 kPacedAbove = gint64{4} << 20;

struct SchemeContext {
  const AssetTable* table;
  mv::lib::App app;
  Shell* shell;
};

void finish_with(WebKitURISchemeRequest* request, const char* content_type, std::string text,
                 const std::optional<std::string>& csp = std::nullopt, bool no_store = false) {
  auto* bytes = new std::string(std::move(text));
  const auto size = static_cast<gint64>(bytes->size());
  GBytes* body = g_bytes_new_with_free_func(
      bytes->data(), bytes->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, bytes);
  // A large answer crosses in paced bursts, so that the page keeps drawing meanwhile; the page's
  // files and small answers as fast as the web view reads them.
  GInputStream* stream = size > kPacedAbove ? paced_bytes_stream(body) : g_memory_input_stream_new_from_bytes(body);
  g_bytes_unref(body);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response, content_type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (csp) soup_message_headers_append(headers, "Content-Security-Policy", csp->c_str());
  if (no_store) soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

// One recording on its way in: read from the request body on the main thread a chunk at a
// time, each chunk appended to the file on a worker before the next is read, so neither the
// whole recording is ever held here nor a byte written on the main thread.
struct AudioUpload {
  AudioUpload(WebKitURISchemeRequest* r, GInputStream* b, mv::lib::App a, std::string ext, std::string to)
      : request(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(r))),
        body(b),
        app(std::move(a)),
        extension(std::move(ext)),
        append_to(std::move(to)) {}
  AudioUpload(const AudioUpload&) = delete;
  AudioUpload& operator=(const AudioUpload&) = delete;
  ~AudioUpload() {  // main thread: the last owner is always a main-thread step
    g_object_unref(body);
    g_object_unref(request);
  }
  WebKitURISchemeRequest* request;
  GInputStream* body;
  mv::lib::App app;
  std::string extension;
  std::string append_to;                                     // the recording to append to; empty: a new one
  std::optional<mv::transcription::TempAudioWriter> writer;  // used by the worker steps only
};
using Upload = std::shared_ptr<AudioUpload>;

void answer_upload(const Upload& up, bool ok, const nlohmann::json& value) {
  finish_with(up->request, "application/json", ipc_envelope(ok, value));
}

void read_next(Upload up);

// Worker: appends the chunk (an empty one ends the body), then goes back to the main thread.
void write_chunk(Upload up, GBytes* chunk) {
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(chunk, &size));
  core::Status written;
  if (!up->writer) {
    mv::transcription::register_recordings_instance(up->app);
    auto made = up->append_to.empty() ? mv::transcription::TempAudioWriter::create(up->extension)
                                      : mv::transcription::TempAudioWriter::append_to(up->append_to);
    if (made) {
      up->writer.emplace(std::move(*made));
      // A new recording is held by this run while it is being made: a run that ends before it
      // stops leaves it to be offered at the next start.
      if (up->append_to.empty()) mv::transcription::recordings_instance(up->app).hold_live(up->writer->path());
    } else {
      written = core::fail(std::move(made.error()));
    }
  }
  if (written && size != 0) written = up->writer->append(std::string_view(data, size));
  g_bytes_unref(chunk);
  std::optional<core::Result<std::string>> finished;
  if (!written) {
    // A new file goes with its first piece; a piece appended to one keeps what came before.
    if (up->writer && up->append_to.empty())
      mv::transcription::recordings_instance(up->app).release_live(up->writer->path());
    up->writer.reset();
  } else if (size == 0) {
    finished = up->writer->finish();
    up->writer.reset();
  }
  Shell::post_to_main([up = std::move(up), written = std::move(written), finished = std::move(finished)]() mutable {
    if (!written) return answer_upload(up, false, core::error_to_json(written.error()));
    if (!finished) return read_next(std::move(up));
    if (!*finished) return answer_upload(up, false, core::error_to_json(finished->error()));
    answer_upload(up, true, nlohmann::json(**finished));
  });
}

void on_chunk(GObject* source, GAsyncResult* result, gpointer data) {
  Upload up = std::move(*static_cast<Upload*>(data));
  delete static_cast<Upload*>(data);
  GError* error = nullptr;
  GBytes* chunk = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
  if (chunk == nullptr) {
    std::string text = std::string("Failed to write temp audio file: ") + (error ? error->message : "read failed");
    if (error) g_error_free(error);
    return answer_upload(up, false, core::error_to_json(core::MavrelError::file_write(text)));
  }
  mv::lib::App app = up->app;
  app.runtime().spawn([up = std::move(up), chunk]() mutable { write_chunk(std::move(up), chunk); });
}

void read_next(Upload up) {
  GInputStream* body = up->body;
  g_input_stream_read_bytes_async(body, kChunk, G_PRIORITY_DEFAULT, nullptr, on_chunk, new Upload(std::move(up)));
}

// The value of `key` in the request's query, percent-decoded ("" when absent or undecodable).
std::string query_value(const char* uri, std::string_view key) {
  std::string_view u = uri ? uri : "";
  auto q = u.find('?');
  if (q == std::string_view::npos) return {};
  std::string_view query = u.substr(q + 1);
  while (!query.empty()) {
    auto amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    if (pair.size() > key.size() && pair.starts_with(key) && pair[key.size()] == '=') {
      const std::string raw(pair.substr(key.size() + 1));
      gchar* value = g_uri_unescape_string(raw.c_str(), nullptr);
      std::string out = value ? value : "";
      g_free(value);
      return out;
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return {};
}

bool is_upload(WebKitURISchemeRequest* request, const char* path) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  return method != nullptr && std::string_view(method) == "POST" && path != nullptr &&
         std::string_view(path) == kTempAudioPath;
}

bool is_call(WebKitURISchemeRequest* request, const char* path) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  return method != nullptr && std::string_view(method) == "GET" && path != nullptr &&
         std::string_view(path) == kCallPath;
}

// A command asked for through the page's origin: answered, on the main thread, with its
// envelope as the body of the response.
void answer_call(Shell& shell, WebKitURISchemeRequest* request) {
  std::shared_ptr<WebKitURISchemeRequest> held(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)),
                                               [](WebKitURISchemeRequest* r) { g_object_unref(r); });
  // The text is handed on, never copied: an answer here can be tens of megabytes, and this runs
  // on the main thread.
  auto send_text = [held](std::string text) {
    finish_with(held.get(), "application/json", std::move(text), std::nullopt, true);
  };
  auto answer = [send_text](bool ok, const nlohmann::json& v) { send_text(ascii_json(ipc_envelope(ok, v))); };
  auto call = parse_ipc_call(query_value(webkit_uri_scheme_request_get_uri(request), "call"));
  if (!call) {
    answer(false, "invalid IPC message");
    return;
  }
  if (std::find(kAddressedCommands.begin(), kAddressedCommands.end(), call->cmd) == kAddressedCommands.end()) {
    answer(false, "not answered at this address: " + call->cmd);
    return;
  }
  shell.dispatch(call->cmd, std::move(call->args), answer, send_text);
}

void on_page_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto* context = static_cast<const SchemeContext*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (is_call(request, path)) {
    guarded("the page bridge", [&] { answer_call(*context->shell, request); });
    return;
  }
  if (is_upload(request, path)) {
    GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
    if (body == nullptr) body = g_memory_input_stream_new();  // an empty recording
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    read_next(std::make_shared<AudioUpload>(request, body, context->app, query_value(uri, "extension"),
                                            query_value(uri, "path")));
    return;
  }
  auto served =
      serve_asset(*context->table, path ? path : "/", [](const std::string& line) { g_debug("%s", line.c_str()); });
  if (!served) {
    GError* e = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such page file");
    webkit_uri_scheme_request_finish_error(request, e);
    g_error_free(e);
    return;
  }
  finish_with(request, served->content_type.c_str(), std::move(served->bytes), served->content_security_policy);
}

}  // namespace

void register_page_scheme(WebKitWebContext* context, const AssetTable* table, const mv::lib::App& app, Shell& shell) {
  const std::string scheme(config::kPageScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_page_request,
                                         new SchemeContext{table, app, &shell},
                                         [](gpointer p) { delete static_cast<SchemeContext*>(p); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace mv::shell
