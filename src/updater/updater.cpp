/*
 * Carries an update from the question of whether one exists to a started installer. A check asks
 * the endpoints in order and yields the address and signature that the download needs. The
 * download writes the package into a new folder and verifies it through the same descriptor, and
 * the install step hands its path to a detached process. A move-only owner deletes the folder on
 * the way out of any failure, until a successful start releases it.
 */
#include "updater/updater.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

#include "updater/manifest.h"
#include "updater/minisign.h"

// Passed to the spawn call so that the installer inherits this program's environment.
extern char** environ;

namespace mv::updater {

namespace {

std::unexpected<std::string> install_error(std::string text) { return std::unexpected(std::move(text)); }

// The comparison is case-sensitive and looks only at the start of the text.
bool is_https(const std::string& url) { return url.rfind("https://", 0) == 0; }

// An empty TMPDIR counts as unset.
std::filesystem::path temp_root(const Settings& s) {
  if (!s.temp_root.empty()) return s.temp_root;
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? std::filesystem::path(tmp) : std::filesystem::path("/tmp");
}

std::string errno_text() { return std::strerror(errno); }

// Writes all of `piece` at the file's end.
std::optional<std::string> write_all(int fd, std::string_view piece) {
  // A write may take only part of the piece: if 4 of 10 bytes go out, the next round offers the
  // remaining 6. An interrupted call is repeated with nothing removed.
  while (!piece.empty()) {
    const ssize_t n = ::write(fd, piece.data(), piece.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return "could not write the update: " + errno_text();
    piece.remove_prefix(static_cast<std::size_t>(n));
  }
  return std::nullopt;
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Whether `name` can be run: a path to an executable file, or such a file in a folder of PATH.
bool runnable(const std::string& name) {
  auto executable = [](const std::filesystem::path& p) {
    struct stat st {};
    // The regular-file test is needed because folders usually carry the execute bit too.
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
  };
  if (name.find('/') != std::string::npos) return executable(name);
  const char* path = std::getenv("PATH");
  std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  // Empty entries are skipped: "/a::/b" tries "/a" and "/b". The start may equal the length after
  // a trailing colon, where `substr` still gives an empty text.
  for (std::size_t at = 0; at <= folders.size();) {
    std::size_t end = folders.find(':', at);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(at, end - at);
    if (!folder.empty() && executable(std::filesystem::path(folder) / name)) return true;
    at = end + 1;
  }
  return false;
}

}  // namespace

// The address and signature are left out of what the page receives.
nlohmann::json to_json(const Update& u) {
  return {{"version", u.version},
          {"notes", u.notes ? nlohmann::json(*u.notes) : nlohmann::json(nullptr)},
          {"date", u.date ? nlohmann::json(*u.date) : nlohmann::json(nullptr)}};
}

// Only a failed transfer or a status outside 2xx moves on to the next endpoint. The first 2xx
// reply decides the outcome, even if its manifest is invalid or offers nothing newer. An address
// that is not HTTPS ends the check when its turn comes.
std::expected<std::optional<Update>, std::string> check(const Settings& s) {
  auto running = Version::parse(s.current_version);
  if (!running) return install_error("the running version " + s.current_version + " is not a semantic version");
  if (s.endpoints.empty()) return install_error(std::string(kInvalidRelease));
  std::string last_error;
  for (const auto& endpoint : s.endpoints) {
    if (!is_https(endpoint)) return install_error("the updater endpoint " + endpoint + " is not an HTTPS address");
    auto reply = https_get(endpoint, "application/json", s.ca_file);
    if (!reply) {
      last_error = reply.error();
      continue;
    }
    if (reply->status < 200 || reply->status > 299) {
      last_error = kInvalidRelease;
      continue;
    }
    auto manifest = parse_manifest(reply->body);
    if (!manifest) return install_error(manifest.error());
    // Comes before the platform lookup, so a release that is not newer gives no error when it
    // lacks this platform.
    if (!(manifest->version > *running)) return std::optional<Update>{};
    auto entry = platform_entry(reply->body, s.platform);
    if (!entry) return install_error(entry.error());
    return std::optional<Update>(Update{.version = manifest->version.text(),
                                        .notes = manifest->notes,
                                        .date = manifest->pub_date,
                                        .url = entry->url,
                                        .signature = entry->signature});
  }
  // Reached when no endpoint gave a 2xx reply; the reason from the last one tried is reported.
  return install_error(last_error);
}

// Removes the package held so far, then takes over the other's. The source is cleared explicitly
// because a moved-from path has no guaranteed value, and its destructor would delete whatever
// folder it still named. The move constructor comes through here as well, with nothing to remove.
PackageFile& PackageFile::operator=(PackageFile&& other) noexcept {
  if (this != &other) {
    remove();
    folder_ = std::move(other.folder_);
    file_ = std::move(other.file_);
    other.folder_.clear();
    other.file_.clear();
  }
  return *this;
}

// An empty `folder_` means nothing is owned. The error-code overload keeps a failed removal from
// throwing out of the destructor.
void PackageFile::remove() {
  if (folder_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
  folder_.clear();
}

std::expected<PackageFile, std::string> download(const Settings& s, const Update& u, const ChunkFn& on_chunk) {
  // The version was checked as a semantic version, so it is safe in a file name.
  std::string tmpl = (temp_root(s) / "mavrel-vault-update-XXXXXX").string();
  // `mkdtemp` replaces the X's inside `tmpl`, so the paths below are built only after it succeeds.
  if (::mkdtemp(tmpl.data()) == nullptr)
    return install_error("could not make a folder for the update: " + errno_text());
  PackageFile package(tmpl, std::filesystem::path(tmpl) / ("mavrel-vault_" + u.version + "_amd64.deb"));
  // Opened for reading too, because verification reads through this descriptor. Declared after
  // `package`, it is destroyed first, so on failure the file is closed before its folder is
  // removed.
  Fd file{::open(package.path().c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
  if (file.fd < 0) return install_error("could not write the update: " + errno_text());

  auto status = https_stream(Request{.url = u.url,
                                     .accept = "application/octet-stream",
                                     .ca_file = s.ca_file,
                                     .stall_limit = s.stall_limit,
                                     .on_chunk = on_chunk},
                             [&](std::string_view piece) { return write_all(file.fd, piece); });
  if (!status) return install_error(status.error());
  if (*status < 200 || *status > 299)
    return install_error("Download request failed with status: " + std::to_string(*status));
  // What is checked is what was written, read back from the file.
  if (auto ok = verify_minisign_file(s.pubkey, u.signature, file.fd); !ok) return install_error(ok.error());
  return package;
}

std::expected<std::filesystem::path, std::string> install(const Settings& s, PackageFile& package) {
  if (s.install_command.empty()) return install_error("no package installer is configured");
  // Tested up front because the spawn below starts the shell: its success says nothing about
  // whether the installer exists.
  if (!runnable(s.install_command[0]))
    return install_error("could not start " + s.install_command[0] + ": " + std::strerror(ENOENT));

  // A shell stays the installer's parent while it runs: this program ends as soon as the
  // installer has started, and pkexec refuses to run for a parent that is gone.
  std::vector<std::string> args = {"/bin/sh", "-c", "\"$@\"; exit $?", "sh"};
  // The "sh" before these fills $0, so the command starts at $1 and "$@" passes the words on
  // unsplit. With {"pkexec", "tool"} the shell runs pkexec tool and the package path, even if that
  // path has spaces. The `exit` after it keeps shells that replace themselves with their last
  // command from doing so.
  args.insert(args.end(), s.install_command.begin(), s.install_command.end());
  args.push_back(package.path().string());
  // Holds pointers into the strings of `args`, which must not change from here until the spawn;
  // the closing null marks the end of the list.
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Its own session, so the installer outlives this program, which ends once it has started.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, argv[0], nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  // The spawn call returns its error number instead of setting `errno`. On this path the package
  // is still owned, so its folder goes when the caller drops it.
  if (rc != 0) return install_error("could not start " + s.install_command[0] + ": " + std::strerror(rc));
  package.keep();
  // Still valid after `keep`, which clears only the folder.
  return package.path();
}

std::expected<std::filesystem::path, std::string> download_and_install(const Settings& s, const Update& u,
                                                                       const ChunkFn& on_chunk) {
  // The package lives in this function, so a failed install removes the download on return.
  auto package = download(s, u, on_chunk);
  if (!package) return install_error(package.error());
  return install(s, *package);
}

}  // namespace mv::updater
