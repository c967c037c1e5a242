#include "shell/paced_stream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reads a stream to its end as the web view does: asynchronous reads of eight kilobytes at the
// default priority, on a main loop of its own. Also says whether a source at the window's drawing
// priority, ready from the start, ran before the last read completed.
struct ReadBack {
  std::string text;
  bool drew_before_end = false;
};

struct Reader {
  GInputStream* stream;
  GMainLoop* loop;
  char buffer[8192];
  ReadBack got;
  bool drew = false;
};

void read_next(Reader* r);

void on_read(GObject* source, GAsyncResult* result, gpointer data) {
  auto* r = static_cast<Reader*>(data);
  GError* error = nullptr;
  const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error);
  ASSERT_GE(n, 0) << (error ? error->message : "");
  if (n == 0) {
    r->got.drew_before_end = r->drew;
    g_main_loop_quit(r->loop);
    return;
  }
  r->got.text.append(r->buffer, static_cast<std::size_t>(n));
  read_next(r);
}

void read_next(Reader* r) {
  g_input_stream_read_async(r->stream, r->buffer, sizeof r->buffer, G_PRIORITY_DEFAULT, nullptr, on_read, r);
}

ReadBack read_back(GInputStream* stream) {
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  Reader r{stream, g_main_loop_new(context, FALSE), {}, {}};
  GSource* draw = g_idle_source_new();
  g_source_set_priority(draw, G_PRIORITY_HIGH_IDLE + 20);
  g_source_set_callback(
      draw,
      [](gpointer data) -> gboolean {
        static_cast<Reader*>(data)->drew = true;
        return G_SOURCE_REMOVE;
      },
      &r, nullptr);
  g_source_attach(draw, context);
  g_source_unref(draw);
  read_next(&r);
  g_main_loop_run(r.loop);
  g_main_loop_unref(r.loop);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  return r.got;
}

std::string patterned(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 8191) % 26);
  return text;
}

GInputStream* paced_over(const std::string& text) {
  GBytes* bytes = g_bytes_new(text.data(), text.size());
  GInputStream* stream = mv::shell::paced_bytes_stream(bytes);
  g_bytes_unref(bytes);
  return stream;
}

TEST(PacedStream, ReadsBackEveryByteInOrder) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{8192}, mv::shell::kBurstBytes - 1,
                                 mv::shell::kBurstBytes, 3 * mv::shell::kBurstBytes + 17}) {
    const std::string text = patterned(size);
    GInputStream* stream = paced_over(text);
    const ReadBack got = read_back(stream);
    EXPECT_EQ(got.text.size(), size);
    EXPECT_TRUE(got.text == text) << "a body of " << size << " bytes read back differently";
    g_object_unref(stream);
  }
}

// A memory stream completes every read at the reader's priority, ahead of drawing, until its
// end; the paced one lets the window draw while a large body is being read.
TEST(PacedStream, LetsTheWindowDrawWhileALargeBodyIsRead) {
  const std::string text = patterned(4 * mv::shell::kBurstBytes);
  GBytes* bytes = g_bytes_new(text.data(), text.size());
  GInputStream* memory = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  EXPECT_FALSE(read_back(memory).drew_before_end);
  g_object_unref(memory);

  GInputStream* stream = paced_over(text);
  const ReadBack got = read_back(stream);
  EXPECT_TRUE(got.drew_before_end);
  EXPECT_TRUE(got.text == text);
  g_object_unref(stream);
}

// A reader that closes the stream asynchronously, as the web view does when the body is read.
TEST(PacedStream, ClosesAsynchronously) {
  GInputStream* stream = paced_over("abc");
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  g_input_stream_close_async(
      stream, G_PRIORITY_DEFAULT, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        EXPECT_TRUE(g_input_stream_close_finish(G_INPUT_STREAM(source), result, nullptr));
        g_main_loop_quit(static_cast<GMainLoop*>(data));
      },
      loop);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  EXPECT_TRUE(g_input_stream_is_closed(stream));
  g_object_unref(stream);
}

}  // namespace
