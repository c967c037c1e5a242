#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "updater/fetch.h"
#include "updater/version.h"

// The self-updater's operations, free of any window: check the release manifest, download and
// verify the installer, and hand the verified package to the system's package installer.
namespace mv::updater {

struct Settings {
  std::vector<std::string> endpoints;  // HTTPS addresses of the release manifest
  std::string pubkey;                  // Base64 of the minisign public key text
  std::string platform;                // key of the "platforms" object
  std::string current_version;         // the running program's version
  // The package installer, started with the package's path as its last argument.
  std::vector<std::string> install_command;
  // Trust only this PEM file's authorities instead of the system's (tests only).
  std::string ca_file;
  // Folder in which the fresh private folder for the package is made; empty = $TMPDIR or /tmp.
  std::filesystem::path temp_root;
  // A download that receives no byte for this long ends with the stall error.
  std::chrono::milliseconds stall_limit = kStallLimit;
};

// An update that `check` offered.
struct Update {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> date;
  std::string url;
  std::string signature;
};
// {"version", "notes", "date"} as the page reads it (null where absent).
nlohmann::json to_json(const Update& update);

// The offered update when the manifest's version is greater than the running one, else none.
std::expected<std::optional<Update>, std::string> check(const Settings& settings);

// A downloaded package whose signature held: the file in its own fresh 0700 folder. The folder
// and the file go when this is destroyed, unless `keep` handed them on to the installer.
class PackageFile {
 public:
  PackageFile() = default;
  PackageFile(std::filesystem::path folder, std::filesystem::path file)
      : folder_(std::move(folder)), file_(std::move(file)) {}
  PackageFile(PackageFile&& other) noexcept { *this = std::move(other); }
  PackageFile& operator=(PackageFile&& other) noexcept;
  PackageFile(const PackageFile&) = delete;
  PackageFile& operator=(const PackageFile&) = delete;
  ~PackageFile() { remove(); }

  const std::filesystem::path& path() const { return file_; }
  // Leaves the file in place: the installer reads it after this program has ended.
  void keep() { folder_.clear(); }

 private:
  void remove();
  std::filesystem::path folder_, file_;
};

// Downloads the installer into a fresh 0700 folder, writing each piece to the file (opened with
// O_EXCL) as it arrives, then verifies the signature over the file's bytes; memory stays
// bounded whatever the package's size. `on_chunk` sees every piece received. Any failure (the
// network, a stall, the disk, the signature) removes the folder and the file again.
std::expected<PackageFile, std::string> download(const Settings& settings, const Update& update,
                                                 const ChunkFn& on_chunk = {});

// Starts the install command with the verified package's path, without waiting for it, and
// keeps the package for it. Returns the package's path.
std::expected<std::filesystem::path, std::string> install(const Settings& settings, PackageFile& package);

// `download`, then `install`; nothing is started unless the download verified.
std::expected<std::filesystem::path, std::string> download_and_install(const Settings& settings, const Update& update,
                                                                       const ChunkFn& on_chunk = {});

}  // namespace mv::updater
