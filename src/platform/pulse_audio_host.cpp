// System-audio capture on PulseAudio: the default sink's monitor source, recorded through a
// threaded main loop whose thread is the stream thread of the callbacks.

#include <pulse/pulseaudio.h>

#include <cstring>
#include <vector>

#include "platform/audio_capture.h"

namespace mv::platform {
namespace {

std::string pa_error(pa_context* ctx) { return pa_strerror(pa_context_errno(ctx)); }

// One connection to the sound server with its main loop; destroyed after every stream of it.
struct Connection {
  // Its thread runs the context and stream callbacks. Other threads touch those objects under Lock
  // once the loop has started.
  pa_threaded_mainloop* loop = nullptr;
  pa_context* ctx = nullptr;

  // Stopping the loop first ends its thread, so no callback can run during the teardown. The
  // context goes before the loop is freed because it was created on that loop's API. The null
  // checks cover a connection given up halfway through default_output_device.
  ~Connection() {
    if (loop) pa_threaded_mainloop_stop(loop);
    if (ctx) {
      pa_context_disconnect(ctx);
      pa_context_unref(ctx);
    }
    if (loop) pa_threaded_mainloop_free(loop);
  }

  struct Lock {
    pa_threaded_mainloop* l;
    explicit Lock(pa_threaded_mainloop* loop) : l(loop) { pa_threaded_mainloop_lock(l); }
    ~Lock() { pa_threaded_mainloop_unlock(l); }
  };

  // Waits (lock held) until the operation has finished.
  void wait(pa_operation* op) {
    while (op && pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_threaded_mainloop_wait(loop);
    if (op) pa_operation_unref(op);
  }
};

// Wakes threads sleeping in pa_threaded_mainloop_wait on each context state change, so the connect
// loop can look at the new state.
void signal_loop(pa_context*, void* user) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(user), 0); }

// Takes over the caller's reference to the stream and shares the connection, which therefore stays
// alive as long as the stream does. Callbacks reach the object through a raw pointer, so it must
// stay at one address.
class PulseStream final : public AudioStream {
 public:
  PulseStream(std::shared_ptr<Connection> conn, pa_stream* s, std::string source, SampleFormat format,
              pa_sample_spec spec, StreamCallbacks cb)
      : conn_(std::move(conn)),
        stream_(s),
        source_(std::move(source)),
        format_(format),
        spec_(spec),
        cb_(std::move(cb)) {
    // Registered before start connects the stream, so no state change is missed. The caller holds
    // the loop lock during construction.
    pa_stream_set_read_callback(stream_, &PulseStream::on_read, this);
    pa_stream_set_state_callback(stream_, &PulseStream::on_state, this);
  }

  ~PulseStream() override {
    // Under the lock no callback is running, and clearing both callbacks before the disconnect
    // keeps it from being reported as an error. The lock ends with this body, before conn_ may
    // release the last reference and stop the loop. The destructor must not run inside a callback,
    // as the loop's own thread may not take this lock.
    Connection::Lock lock(conn_->loop);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
  }

  std::expected<void, std::string> start() override {
    Connection::Lock lock(conn_->loop);
    pa_buffer_attr attr;
    // The value -1 leaves a field to the server's default; only fragsize is chosen here.
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(-1);
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(-1);
    // At 48000 Hz, stereo, 32-bit float, 50 ms is 2400 frames of 8 bytes, or 19200 bytes.
    attr.fragsize =
        static_cast<std::uint32_t>(pa_usec_to_bytes(50 * PA_USEC_PER_MSEC, &spec_));  // about 50 ms per buffer
    // DONT_MOVE ties the stream to this source, so the server does not move it to another one.
    // ADJUST_LATENCY lets the server adapt the device latency to the requested fragment size.
    if (pa_stream_connect_record(stream_, source_.c_str(), &attr,
                                 static_cast<pa_stream_flags_t>(PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY)) < 0) {
      return std::unexpected(pa_error(conn_->ctx));
    }
    // Connecting is asynchronous. The wait releases the lock while it sleeps, so the loop thread
    // can run on_state, which signals it; the state is then read again.
    while (true) {
      pa_stream_state_t st = pa_stream_get_state(stream_);
      if (st == PA_STREAM_READY) break;
      if (!PA_STREAM_IS_GOOD(st)) return std::unexpected(pa_error(conn_->ctx));
      pa_threaded_mainloop_wait(conn_->loop);
    }
    // Set only once the stream is ready, so a failure during start is returned by start and does
    // not also reach on_error.
    running_ = true;
    return {};
  }

 private:
  static void on_state(pa_stream* s, void* user) {
    auto* self = static_cast<PulseStream*>(user);
    pa_threaded_mainloop_signal(self->conn_->loop, 0);
    pa_stream_state_t st = pa_stream_get_state(s);
    if (self->running_ && (st == PA_STREAM_FAILED || st == PA_STREAM_TERMINATED)) {
      // Cleared before the callback, so one stream reports at most one error.
      self->running_ = false;
      if (self->cb_.on_error) self->cb_.on_error(pa_error(self->conn_->ctx));
    }
  }

  static void on_read(pa_stream* s, size_t, void* user) {
    auto* self = static_cast<PulseStream*>(user);
    // One notification may cover several fragments, so the loop reads until nothing is left.
    while (pa_stream_readable_size(s) > 0) {
      const void* data = nullptr;
      size_t n = 0;
      // An empty buffer means there is nothing to drop, so the loop ends before pa_stream_drop.
      if (pa_stream_peek(s, &data, &n) < 0 || n == 0) break;
      // Null data with a nonzero length is a hole in the recording. It is dropped without being
      // delivered, and no silence takes its place.
      if (data) self->deliver(static_cast<const unsigned char*>(data), n);
      pa_stream_drop(s);
    }
  }

  // Passes on whole samples and carries the rest over. With 4-byte floats, a fragment of 10 bytes
  // delivers 2 samples and keeps 2 bytes; 6 more bytes then complete another 2. Copying into typed
  // vectors gives correct alignment. The spans point into reused buffers, so a callback must copy
  // what it wants to keep.
  void deliver(const unsigned char* data, size_t n) {
    std::size_t width = format_ == SampleFormat::F32 ? sizeof(float) : sizeof(std::int16_t);
    carry_.insert(carry_.end(), data, data + n);
    std::size_t whole = carry_.size() / width;
    if (whole == 0) return;
    if (format_ == SampleFormat::F32) {
      floats_.resize(whole);
      std::memcpy(floats_.data(), carry_.data(), whole * width);
      if (cb_.on_f32) cb_.on_f32(std::span<const float>(floats_.data(), whole));
    } else {
      shorts_.resize(whole);
      std::memcpy(shorts_.data(), carry_.data(), whole * width);
      if (cb_.on_i16) cb_.on_i16(std::span<const std::int16_t>(shorts_.data(), whole));
    }
    carry_.erase(carry_.begin(), carry_.begin() + static_cast<std::ptrdiff_t>(whole * width));
  }

  std::shared_ptr<Connection> conn_;
  pa_stream* stream_;
  std::string source_;
  SampleFormat format_;
  pa_sample_spec spec_;
  StreamCallbacks cb_;
  bool running_ = false;
  std::vector<unsigned char> carry_;
  std::vector<float> floats_;
  std::vector<std::int16_t> shorts_;
};

// Stands for one sink, named when the device was made; a later change of the default sink does not
// affect it.
class PulseDevice final : public AudioDevice {
 public:
  PulseDevice(std::shared_ptr<Connection> conn, std::string sink) : conn_(std::move(conn)), sink_(std::move(sink)) {}

  std::expected<OutputConfig, std::string> default_output_config() override {
    // Lives on this stack frame while the loop thread fills it, so the function has to wait for
    // the operation before it returns.
    struct Query {
      pa_threaded_mainloop* loop;
      bool found = false;
      pa_sample_spec spec{};
      std::string monitor;
    } q{conn_->loop};
    Connection::Lock lock(conn_->loop);
    pa_operation* op = pa_context_get_sink_info_by_name(
        conn_->ctx, sink_.c_str(),
        [](pa_context*, const pa_sink_info* i, int eol, void* user) {
          auto* q = static_cast<Query*>(user);
          // The server calls once with eol 0 for the sink and again with a nonzero eol at the end
          // or on an error. An unknown sink thus leaves found false. Strings are copied because
          // the info is valid only during the call.
          if (eol == 0 && i) {
            q->found = true;
            q->spec = i->sample_spec;
            q->monitor = i->monitor_source_name ? i->monitor_source_name : "";
          }
          pa_threaded_mainloop_signal(q->loop, 0);
        },
        &q);
    if (!op) return std::unexpected(pa_error(conn_->ctx));
    conn_->wait(op);
    if (!q.found) return std::unexpected(pa_error(conn_->ctx));
    if (q.monitor.empty()) return std::unexpected(std::string("the default output device has no monitor source"));
    // Remembered for build_capture_stream, which records from this source.
    monitor_ = q.monitor;
    // The server converts to whatever format the stream asks for; 32-bit float keeps every
    // sink's full resolution.
    return OutputConfig{q.spec.channels, q.spec.rate, SampleFormat::F32};
  }

  std::expected<std::unique_ptr<AudioStream>, std::string> build_capture_stream(const OutputConfig& config,
                                                                                SampleFormat format,
                                                                                StreamCallbacks callbacks) override {
    // Looks up the monitor source if no earlier call did. This happens before the lock below,
    // since default_output_config takes the lock itself.
    if (monitor_.empty()) {
      auto c = default_output_config();
      if (!c) return std::unexpected(c.error());
    }
    pa_sample_spec spec{};
    spec.format = format == SampleFormat::F32 ? PA_SAMPLE_FLOAT32NE : PA_SAMPLE_S16NE;
    spec.rate = config.sample_rate;
    spec.channels = static_cast<std::uint8_t>(config.channels);
    // Rejects impossible values, such as zero channels, before a stream is created.
    if (!pa_sample_spec_valid(&spec)) return std::unexpected(std::string("invalid sample format"));
    pa_channel_map map;
    // Yields null when the layout has no mapping for this channel count; pa_stream_new then picks
    // its default map.
    pa_channel_map* mapp = pa_channel_map_init_auto(&map, spec.channels, PA_CHANNEL_MAP_WAVEEX);
    Connection::Lock lock(conn_->loop);
    pa_stream* s = pa_stream_new(conn_->ctx, "system audio", &spec, mapp);
    if (!s) return std::unexpected(pa_error(conn_->ctx));
    return std::unique_ptr<AudioStream>(new PulseStream(conn_, s, monitor_, format, spec, std::move(callbacks)));
  }

 private:
  std::shared_ptr<Connection> conn_;
  std::string sink_;
  std::string monitor_;
};

class PulseHost final : public AudioHost {
 public:
  // Opens a new connection on each call. Success can still carry a null device, when the server
  // names no default sink, so callers must test the pointer as well as the result.
  std::expected<std::unique_ptr<AudioDevice>, std::string> default_output_device() override {
    auto conn = std::make_shared<Connection>();
    conn->loop = pa_threaded_mainloop_new();
    if (!conn->loop) return std::unexpected(std::string("cannot create the sound-server main loop"));
    conn->ctx = pa_context_new(pa_threaded_mainloop_get_api(conn->loop), "Mavrel Vuvod");
    if (!conn->ctx) return std::unexpected(std::string("cannot create a sound-server context"));
    // Installed before the loop starts and the context connects, so every state change signals the
    // waiting loop below.
    pa_context_set_state_callback(conn->ctx, &signal_loop, conn->loop);
    if (pa_threaded_mainloop_start(conn->loop) < 0)
      return std::unexpected(std::string("cannot start the sound-server main loop"));
    std::string sink;
    {
      // Declared after conn, so an early return unlocks the loop before the connection is
      // destroyed and its thread stopped.
      Connection::Lock lock(conn->loop);
      // NOAUTOSPAWN makes the connect fail when no server is running, where libpulse might
      // otherwise start one.
      if (pa_context_connect(conn->ctx, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        return std::unexpected(pa_error(conn->ctx));
      }
      while (true) {
        pa_context_state_t st = pa_context_get_state(conn->ctx);
        if (st == PA_CONTEXT_READY) break;
        if (!PA_CONTEXT_IS_GOOD(st)) return std::unexpected(pa_error(conn->ctx));
        pa_threaded_mainloop_wait(conn->loop);
      }
      struct Query {
        pa_threaded_mainloop* loop;
        std::string sink;
      } q{conn->loop, {}};
      pa_operation* op = pa_context_get_server_info(
          conn->ctx,
          [](pa_context*, const pa_server_info* i, void* user) {
            auto* q = static_cast<Query*>(user);
            if (i && i->default_sink_name) q->sink = i->default_sink_name;
            pa_threaded_mainloop_signal(q->loop, 0);
          },
          &q);
      if (!op) return std::unexpected(pa_error(conn->ctx));
      conn->wait(op);
      sink = q.sink;
    }
    if (sink.empty()) return std::unique_ptr<AudioDevice>();
    return std::unique_ptr<AudioDevice>(new PulseDevice(conn, sink));
  }
};

}  // namespace

// Makes no connection yet; that happens in default_output_device.
std::shared_ptr<AudioHost> make_pulse_audio_host() { return std::make_shared<PulseHost>(); }

}  // namespace mv::platform
