#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace mv::transcription {

// Names in the private temporary folder that belong to this program.
inline constexpr std::string_view kRecordingPrefix = "mavrel_recording_";
// A recording still being made: kept by the start-up sweep, renamed with kRecordingPrefix when
// the recording stops, offered for saving when a run ended while it was being made.
inline constexpr std::string_view kLiveRecordingPrefix = "mavrel_live_";
inline constexpr std::string_view kWorkFolderPrefix = "mavrel_work_";

// A fresh folder "mavrel_work_<uuid>" in the private temporary folder for the intermediate
// files of one call (converted audio, chunks, probe remuxes); removed with everything in it
// when the object goes. Intermediates therefore never land beside, overwrite or delete a file
// the user gave, and two calls on the same input never share names.
class WorkFolder {
 public:
  static std::expected<WorkFolder, std::string> create();
  ~WorkFolder();
  WorkFolder(WorkFolder&& o) noexcept : path_(std::move(o.path_)) { o.path_.clear(); }
  WorkFolder& operator=(WorkFolder&&) = delete;
  WorkFolder(const WorkFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  explicit WorkFolder(std::filesystem::path p) : path_(std::move(p)) {}
  std::filesystem::path path_;
};

}  // namespace mv::transcription
