#pragma once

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

// The installer's bytes, once their signature held; `on_chunk` sees every piece received.
std::expected<std::string, std::string> download(const Settings& settings, const Update& update,
                                                 const ChunkFn& on_chunk = {});

// Writes the verified package with O_EXCL into a fresh 0700 folder and starts the install
// command with its path, without waiting for it. Returns the package's path.
std::expected<std::filesystem::path, std::string> install(const Settings& settings, const Update& update,
                                                          const std::string& verified_bytes);

// `download`, then `install`; nothing is written or started unless the download verified.
std::expected<std::filesystem::path, std::string> download_and_install(const Settings& settings, const Update& update,
                                                                       const ChunkFn& on_chunk = {});

}  // namespace mv::updater
