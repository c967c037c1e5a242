#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "core/error.h"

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

 private:
  bool open_locked();
  std::mutex mu_;
  int fd_ = -1;
};

// Keeps the page's recording as "mavrel_recording_<uuid>.<extension>" in the private
// temporary folder and gives its path. The extension must be 1 to 10 ASCII letters or digits.
core::Result<std::string> save_temp_audio(const std::string& audio_base64, const std::string& extension);
// The same file written as its bytes arrive, for a recording that comes in pieces rather than
// as one Base64 text: the name, folder, rights and errors are save_temp_audio's. A new file that
// is not finished is removed when its writer goes.
class TempAudioWriter {
 public:
  static core::Result<TempAudioWriter> create(const std::string& extension);
  // Appends to a temporary recording made before (its path as create gave it; refused as
  // check_temp_recording_path refuses). What was there stays when appending fails.
  static core::Result<TempAudioWriter> append_to(const std::string& path);
  TempAudioWriter(TempAudioWriter&& o) noexcept;
  TempAudioWriter& operator=(TempAudioWriter&&) = delete;
  ~TempAudioWriter();

  core::Status append(std::string_view bytes);
  // Closes the file and gives its path.
  core::Result<std::string> finish();

 private:
  TempAudioWriter(std::filesystem::path path, int fd, bool keep) : path_(std::move(path)), fd_(fd), finished_(keep) {}
  std::filesystem::path path_;
  int fd_ = -1;
  bool finished_ = false;
};

// Deletes a temporary recording; nothing there is no error.
core::Status delete_temp_audio(const std::string& path);
// Copies any readable file to the place the user chose (replacing a file there).
core::Result<std::string> copy_audio_to(const std::string& source, const std::string& dest);
// The resolved path of an existing file named "mavrel_recording_…" inside the private
// temporary folder, or a ValidationError.
core::Result<std::filesystem::path> check_temp_recording_path(const std::string& path);
// Removes the recordings and work folders left by earlier runs from the top of the private
// temporary folder, unless another instance is running. Never fails.
void sweep_orphan_recordings(RecordingsInstance& self);

}  // namespace mv::transcription
