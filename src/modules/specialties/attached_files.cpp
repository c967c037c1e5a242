/*
 * Copies one file from the user's disk into a folder of the vault without replacing a file there.
 * The upload functions check the names they are given, settle the target folder and hand over to
 * copy_into_folder. That function opens the source, derives the target names from its last path
 * component, fills a temporary file in the target folder and renames it. The final name appears
 * only after the bytes are written, synced and closed.
 */
#include "modules/specialties/attached_files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/text.h"
#include "core/unique_fd.h"
#include "core/vault_path.h"
#include "modules/frontmatter/write_leftovers.h"
#include "modules/specialties/consultation_folders.h"

namespace mv::specialties {

namespace fs = std::filesystem;
using core::MavrelError;

namespace {

using Fd = core::UniqueFd;

// The last name component of a path as given, or none ("/", "..", "" and the like).
std::optional<std::string_view> file_name_of(std::string_view path) {
  // Trailing slashes and "/." endings are peeled in turns, as removing one can uncover the other:
  // "/a/b/./" becomes "/a/b/.", then "/a/b", and gives "b".
  for (;;) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    if (path.ends_with("/."))
      path.remove_suffix(2);
    else
      break;
  }
  std::size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return name;
}

bool valid_utf8(std::string_view s) { return core::is_valid_utf8(s); }

struct StemExt {
  std::string stem;
  std::optional<std::string> ext;
};

// Split at the last ".": a leading "." alone is part of the stem, and a trailing "." leaves
// no extension.
StemExt split_name(std::optional<std::string_view> name) {
  if (!name) return {"file", std::nullopt};
  std::string_view n = *name;
  std::size_t dot = n.rfind('.');
  std::string_view stem = n;
  std::optional<std::string_view> ext;
  // "archive.tar.gz" splits into "archive.tar" and "gz"; ".profile" has its only dot at 0 and
  // stays whole.
  if (dot != std::string_view::npos && dot != 0) {
    stem = n.substr(0, dot);
    ext = n.substr(dot + 1);
  }
  StemExt out;
  // The two parts are checked apart: a stem that is not UTF-8 becomes "file" but keeps a valid
  // extension, and an extension that is not UTF-8 is dropped.
  out.stem = valid_utf8(stem) ? std::string(stem) : "file";
  if (ext && !ext->empty() && valid_utf8(*ext)) out.ext = std::string(*ext);
  return out;
}

// Copies until read reports the end of the file, repeating calls that a signal interrupts. After
// an error the bytes already written stay, so the caller has to remove the partial file.
core::Status copy_bytes(int from, int to) {
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(from, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return core::fail(core::error_from_errno(errno));
    }
    if (n == 0) return {};
    // A write may take fewer bytes than asked: if 65536 were read and 40000 written, the next
    // round offers the remaining 25536.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(to, buf + done, static_cast<std::size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return core::fail(core::error_from_errno(errno));
      }
      done += w;
    }
  }
}

}  // namespace

core::Result<std::string> copy_into_folder(const fs::path& folder, std::string_view source_path,
                                           std::string_view default_name, const LocalTime& now) {
  const std::string source(source_path);
  struct stat st;
  // A NUL inside the path would end the C string early and name another file, so it counts as not
  // found.
  if (source.find('\0') != std::string::npos || ::stat(source.c_str(), &st) != 0)
    return core::fail(MavrelError::file_not_found("Source file '" + source + "' not found"));
  // Only a regular file is copied: a folder, a pipe or a device would block the command or
  // fill the disk.
  Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (in.get() < 0) return core::fail(core::error_from_errno(errno));
  // The type is taken from the open descriptor, since the path may by now name something else than
  // at the first stat. O_NONBLOCK keeps the open from waiting on a pipe without a writer and is
  // cleared once the source is known to be regular.
  if (::fstat(in.get(), &st) != 0) return core::fail(core::error_from_errno(errno));
  if (!S_ISREG(st.st_mode)) return core::fail(MavrelError::file_read("Source '" + source + "' is not a regular file"));
  ::fcntl(in.get(), F_SETFL, ::fcntl(in.get(), F_GETFL) & ~O_NONBLOCK);

  auto name = file_name_of(source_path);
  const std::string date = local_date(now);
  std::string first = date + "_" + std::string(name && valid_utf8(*name) ? *name : default_name);
  StemExt parts = split_name(name);
  // Number 0 is the plain name. For "scan.pdf" the date is then followed by "_scan (1).pdf",
  // "_scan (2).pdf" and so on; "README" has no extension and gives "_README_1".
  auto candidate = [&](std::uint64_t n) -> std::string {
    if (n == 0) return first;
    if (parts.ext) return date + "_" + parts.stem + " (" + std::to_string(n) + ")." + *parts.ext;
    return date + "_" + parts.stem + "_" + std::to_string(n);
  };
  // The copy is written under a hidden temporary name and committed under the first free
  // name by a rename that never replaces: a killed upload leaves no truncated attachment under
  // its final name, and a name taken in the meantime (or a dangling link) is never written.
  const fs::path tmp = folder / frontmatter::hidden_temp_name(first);
  // O_EXCL refuses a temporary name that is already there. The copy takes the source's permission
  // bits, less those the umask removes.
  Fd out(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 0777));
  if (out.get() < 0) return core::fail(core::error_from_errno(errno));
  auto copied = copy_bytes(in.get(), out.get());
  // Each step runs only while `copied` holds, so the first error is the one reported. The close is
  // checked because some file systems report a failed write only there.
  if (copied && ::fsync(out.get()) != 0) copied = core::fail(core::error_from_errno(errno));
  if (copied && ::close(out.release()) != 0) copied = core::fail(core::error_from_errno(errno));
  if (!copied) {
    ::unlink(tmp.c_str());
    return std::unexpected(copied.error());
  }
  // A name taken between the path_exists test and the rename gives EEXIST, and the next number is
  // tried; other errors end the loop.
  for (std::uint64_t n = 0;; ++n) {
    std::string chosen = candidate(n);
    fs::path target = folder / chosen;
    if (path_exists(target)) continue;
    if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return chosen;
    if (errno == EEXIST) continue;
    // Saved first, because unlink may change errno.
    const int err = errno;
    ::unlink(tmp.c_str());
    return core::fail(core::error_from_errno(err));
  }
}

core::Result<std::string> upload_specialty_file(const std::optional<std::string>& vault_path, std::string_view patient,
                                                std::string_view specialty_name, std::string_view source_path,
                                                const LocalTime& now) {
  if (auto ok = core::validate_path_segment(patient, "Patient name"); !ok) return std::unexpected(ok.error());
  if (auto ok = core::validate_path_segment(specialty_name, "Specialty name"); !ok) return std::unexpected(ok.error());
  // Fails when the person or specialty folder is missing; no folder is created for this kind of
  // upload.
  auto folder = specialty_folder(vault_path, patient, specialty_name);
  if (!folder) return std::unexpected(folder.error());
  return copy_into_folder(*folder, source_path, "uploaded_file", now);
}

core::Result<std::string> upload_consultation_file(const std::optional<std::string>& vault_path,
                                                   std::string_view patient, std::string_view specialty,
                                                   std::string_view episode, std::string_view consultation,
                                                   std::string_view source_path, const LocalTime& now) {
  if (auto ok = core::validate_path_segment(patient, "Patient name"); !ok) return std::unexpected(ok.error());
  if (auto ok = core::validate_path_segment(specialty, "Specialty"); !ok) return std::unexpected(ok.error());
  if (auto ok = core::validate_path_segment(episode, "Episode"); !ok) return std::unexpected(ok.error());
  if (auto ok = core::validate_path_segment(consultation, "Consultation"); !ok) return std::unexpected(ok.error());
  auto folder = consultation_folder(vault_path, patient, specialty, episode, consultation);
  if (!folder) return std::unexpected(folder.error());
  // consultation_folder only builds the path, so the first upload may have to create the folder
  // and its parents.
  if (auto ok = ensure_folder(*folder); !ok) return std::unexpected(ok.error());
  return copy_into_folder(*folder, source_path, "uploaded_file", now);
}

core::Result<std::string> upload_episode_attachment(const std::optional<std::string>& vault_path,
                                                    std::string_view patient, std::string_view specialty,
                                                    std::string_view episode, std::string_view source_path,
                                                    const LocalTime& now) {
  if (auto ok = core::validate_path_segment(patient, "Patient name"); !ok) return std::unexpected(ok.error());
  if (auto ok = core::validate_path_segment(specialty, "Specialty"); !ok) return std::unexpected(ok.error());
  if (auto ok = core::validate_path_segment(episode, "Episode"); !ok) return std::unexpected(ok.error());
  // The fixed name "Attachments" takes the consultation's place in the path, which puts the folder
  // beside the episode's consultations.
  auto folder = consultation_folder(vault_path, patient, specialty, episode, "Attachments");
  if (!folder) return std::unexpected(folder.error());
  if (auto ok = ensure_folder(*folder); !ok) return std::unexpected(ok.error());
  return copy_into_folder(*folder, source_path, "attachment", now);
}

}  // namespace mv::specialties
