#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/record.h"

namespace mv::transcription {

// This process's registration as a running instance: a shared lock on
// "<private temp folder>/.instances.lock", held for the life of the process. The start-up
// sweep only runs when it can take that lock exclusively, so it never deletes the recordings
// of another instance that is still running. Kept in the managed state.
class RecordingsInstance {
 public:
  RecordingsInstance() = default;
  ~RecordingsInstance();
  RecordingsInstance(const RecordingsInstance&) = delete;
  RecordingsInstance& operator=(const RecordingsInstance&) = delete;

  // Takes the shared lock once (later calls do nothing).
  void register_running();
  // Tries to become the only instance for a moment; true when no other instance runs. The
  // shared lock is held again afterwards either way.
  bool sweep_allowed();

  // Holds an exclusive lock on a recording this process is making, until it is released or
  // the process ends (however it ends): a file nobody holds was left by a run that is over.
  void hold_live(const std::filesystem::path& path);
  void release_live(const std::filesystem::path& path);
  // When this run began (the instance is made at start).
  std::chrono::system_clock::time_point started() const { return started_; }

 private:
  bool open_locked();
  std::mutex mu_;
  int fd_ = -1;
  std::map<std::string, int> live_;
  std::chrono::system_clock::time_point started_ = std::chrono::system_clock::now();
};

// Keeps the page's recording as "mavrel_recording_<uuid>.<extension>" in the private
// temporary folder and gives its path. The extension must be 1 to 10 ASCII letters or digits.
core::Result<std::string> save_temp_audio(const std::string& audio_base64, const std::string& extension);
// A recording that comes in pieces while it is being made, written as its bytes arrive: the
// folder, rights and errors are save_temp_audio's, the name "mavrel_live_<uuid>_<unix ms of its
// first piece>.<extension>" until finish_live_recording gives it its recording name. A new file
// that is not finished is removed when its writer goes.
class TempAudioWriter {
 public:
  static core::Result<TempAudioWriter> create(const std::string& extension);
  // Appends to a temporary recording made before (its path as create gave it; refused as
  // check_temp_recording_path refuses). What was there stays when appending fails.
  static core::Result<TempAudioWriter> append_to(const std::string& path);
  TempAudioWriter(TempAudioWriter&& o) noexcept;
  TempAudioWriter& operator=(TempAudioWriter&&) = delete;
  ~TempAudioWriter();

  const std::filesystem::path& path() const { return path_; }
  core::Status append(std::string_view bytes);
  // Closes the file and gives its path.
  core::Result<std::string> finish();

 private:
  TempAudioWriter(std::filesystem::path path, int fd, bool keep) : path_(std::move(path)), fd_(fd), finished_(keep) {}
  std::filesystem::path path_;
  int fd_ = -1;
  bool finished_ = false;
};

// The recording made in pieces has stopped: "mavrel_live_…" is renamed "mavrel_recording_…"
// and let go by `self`; the new path. A path that already has the recording name is answered
// unchanged (once check_temp_recording_path accepts it).
core::Result<std::string> finish_live_recording(RecordingsInstance& self, const std::string& path);

// A recording whose run ended while it was being made.
struct InterruptedRecording {
  std::string path;
  std::uint64_t seconds = 0;  // from its first piece to its last write, the first piece's second included
  std::uint64_t bytes = 0;
  static const core::Record<InterruptedRecording>& record_spec();
};
// The "mavrel_live_…" files of the private temporary folder written before this run began and
// held by no running copy, oldest first.
std::vector<InterruptedRecording> interrupted_recordings(RecordingsInstance& self);

// Deletes a temporary recording; nothing there is no error.
core::Status delete_temp_audio(const std::string& path);
// Copies any readable file to the place the user chose (replacing a file there).
core::Result<std::string> copy_audio_to(const std::string& source, const std::string& dest);
// The resolved path of an existing file named "mavrel_recording_…" (or "mavrel_live_…")
// inside the private temporary folder, or a ValidationError.
core::Result<std::filesystem::path> check_temp_recording_path(const std::string& path);
// Removes the recordings and work folders left by earlier runs from the top of the private
// temporary folder, unless another instance is running. Never fails.
void sweep_orphan_recordings(RecordingsInstance& self);

}  // namespace mv::transcription
