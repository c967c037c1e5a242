#include "shell/paced_stream.h"

#include <algorithm>
#include <cstring>

// A GInputStream over a GBytes, as a GObject type of its own so that its read_async can finish
// its task when and at the priority it chooses (GMemoryInputStream finishes at once, at the
// caller's priority).
struct MvPacedStream {
  GInputStream parent;
  GBytes* bytes;
  gsize at;
  // Bytes read since the last pause.
  gsize burst;
};

struct MvPacedStreamClass {
  GInputStreamClass parent_class;
};

G_DEFINE_TYPE(MvPacedStream, mv_paced_stream, G_TYPE_INPUT_STREAM)

namespace {

// Below GDK's redraw (G_PRIORITY_HIGH_IDLE + 20) and the web view's own work on the main thread.
constexpr int kReadPriority = G_PRIORITY_DEFAULT_IDLE;

MvPacedStream* paced(gpointer p) { return G_TYPE_CHECK_INSTANCE_CAST(p, mv_paced_stream_get_type(), MvPacedStream); }

gssize read_now(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error) {
  if (g_cancellable_set_error_if_cancelled(cancellable, error)) return -1;
  auto* self = paced(stream);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(self->bytes, &size));
  const gsize n = std::min(count, size - self->at);
  if (n > 0) std::memcpy(buffer, data + self->at, n);
  self->at += n;
  return static_cast<gssize>(n);
}

gssize skip_now(GInputStream* stream, gsize count, GCancellable* cancellable, GError** error) {
  if (g_cancellable_set_error_if_cancelled(cancellable, error)) return -1;
  auto* self = paced(stream);
  const gsize n = std::min(count, g_bytes_get_size(self->bytes) - self->at);
  self->at += n;
  return static_cast<gssize>(n);
}

gboolean close_now(GInputStream*, GCancellable*, GError**) { return TRUE; }

gboolean return_held(gpointer task) {
  g_task_return_int(G_TASK(task), GPOINTER_TO_SIZE(g_task_get_task_data(G_TASK(task))));
  return G_SOURCE_REMOVE;
}

// Reads at once. The task, returned within the iteration that made it, completes from an idle
// source of the task's priority; the read that ends a burst completes after the pause.
void read_later(GInputStream* stream, void* buffer, gsize count, int, GCancellable* cancellable,
                GAsyncReadyCallback callback, gpointer user_data) {
  GTask* task = g_task_new(stream, cancellable, callback, user_data);
  g_task_set_priority(task, kReadPriority);
  GError* error = nullptr;
  const gssize n = read_now(stream, buffer, count, cancellable, &error);
  auto* self = paced(stream);
  if (n >= 0) self->burst += static_cast<gsize>(n);
  if (n < 0) {
    g_task_return_error(task, error);
  } else if (self->burst < mv::shell::kBurstBytes) {
    g_task_return_int(task, n);
  } else {
    self->burst = 0;
    g_task_set_task_data(task, GSIZE_TO_POINTER(static_cast<gsize>(n)), nullptr);
    GSource* pause = g_timeout_source_new(mv::shell::kPauseMs);
    g_task_attach_source(task, pause, return_held);
    g_source_unref(pause);
  }
  g_object_unref(task);
}

gssize read_finished(GInputStream*, GAsyncResult* result, GError** error) {
  return g_task_propagate_int(G_TASK(result), error);
}

void close_later(GInputStream* stream, int, GCancellable* cancellable, GAsyncReadyCallback callback,
                 gpointer user_data) {
  GTask* task = g_task_new(stream, cancellable, callback, user_data);
  g_task_set_priority(task, kReadPriority);
  g_task_return_boolean(task, TRUE);
  g_object_unref(task);
}

gboolean close_finished(GInputStream*, GAsyncResult* result, GError** error) {
  return g_task_propagate_boolean(G_TASK(result), error);
}

void finalize(GObject* object) {
  g_bytes_unref(paced(object)->bytes);
  G_OBJECT_CLASS(mv_paced_stream_parent_class)->finalize(object);
}

}  // namespace

static void mv_paced_stream_class_init(MvPacedStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = finalize;
  auto* input = G_INPUT_STREAM_CLASS(klass);
  input->read_fn = read_now;
  input->skip = skip_now;
  input->close_fn = close_now;
  input->read_async = read_later;
  input->read_finish = read_finished;
  input->close_async = close_later;
  input->close_finish = close_finished;
}

static void mv_paced_stream_init(MvPacedStream* self) {
  self->bytes = nullptr;
  self->at = 0;
  self->burst = 0;
}

namespace mv::shell {

GInputStream* paced_bytes_stream(GBytes* bytes) {
  auto* stream = paced(g_object_new(mv_paced_stream_get_type(), nullptr));
  stream->bytes = g_bytes_ref(bytes);
  return G_INPUT_STREAM(stream);
}

}  // namespace mv::shell
