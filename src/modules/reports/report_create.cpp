/*
 * Turns a NewReport into a Markdown file in the episode's Reports folder. One local time feeds
 * both the file name and `date_formatted`, so the two agree to the minute. The name is checked and
 * the YAML emitted before any file is opened, so a failure there leaves at most a newly made
 * folder. The finished text then goes to a hidden temporary file in the same folder, and a rename
 * gives it the first free name, which is returned to the caller.
 */
#include "modules/reports/report_create.h"

#include <atomic>
#include <cerrno>
#include <charconv>

#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/clock.h"
#include "core/slug.h"
#include "core/text.h"
#include "core/try.h"
#include "core/value.h"
#include "core/vault_path.h"
#include "core/yaml_emit.h"
#include "modules/frontmatter/write_leftovers.h"
#include "modules/reports/layout.h"

namespace mv::reports {

namespace fs = std::filesystem;
using core::MavrelError;

namespace {

// strftime returns 0 when the text does not fit the 64 bytes, so an oversized format gives an
// empty string rather than a cut one.
std::string strftime_text(const std::tm& tm, const char* format) {
  char buf[64];
  std::size_t n = std::strftime(buf, sizeof buf, format, &tm);
  return std::string(buf, n);
}

// Writes the bytes to a new file (never an existing one) and flushes them to disk.
core::Status write_new_file(const fs::path& path, std::string_view content) {
  // O_EXCL makes the open fail on an existing name, so the unlink on the error path below can only
  // hit the file made here.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0)
    return core::fail(MavrelError::file_write(core::io_error_text(std::error_code(errno, std::generic_category()))));
  std::size_t done = 0;
  int err = 0;
  // One write may take fewer bytes than asked: if 4 of 10 are taken, the next call starts at
  // offset 4 with 6 left. EINTR means nothing was written, so the same range is tried again.
  while (done < content.size()) {
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // The first error is the one reported: fsync is skipped after a failed write, and a close error
  // counts only when nothing failed before. `err` holds it because the unlink may change errno.
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    ::unlink(path.c_str());
    return core::fail(MavrelError::file_write(core::io_error_text(std::error_code(err, std::generic_category()))));
  }
  return {};
}

// Strips repeatedly, so "a.md.md" gives "a" and a counter lands before the one extension added
// back.
std::string stem_without_md(std::string name) {
  while (name.ends_with(".md")) name.resize(name.size() - 3);
  return name;
}

}  // namespace

// At 2024-03-05 14:07 with no report date, a consultation becomes "202403051407 Consultation.md"
// even if it has a display name, a display name "Knee" gives "202403051407 Knee.md", and a type
// "letter" alone gives "2024-03-05_14-07_letter.md". A report date replaces the first eight digits
// only if it yields exactly 8 digits; the last form uses the local time alone.
std::string first_report_filename(const NewReport& r, const std::tm& now) {
  std::string date8;
  if (r.report_date) {
    std::string digits = core::ascii_digits(*r.report_date);
    if (digits.size() == 8) date8 = digits;
  }
  if (date8.empty()) date8 = strftime_text(now, "%Y%m%d");
  if (r.report_type == "consultation") return date8 + strftime_text(now, "%H%M") + " Consultation.md";
  if (r.display_filename) {
    std::string_view display = core::trim_white_space(*r.display_filename);
    if (!display.empty()) return date8 + strftime_text(now, "%H%M") + " " + std::string(display) + ".md";
  }
  return strftime_text(now, "%Y-%m-%d_%H-%M") + "_" + r.report_type + ".md";
}

// The report date goes in verbatim, whatever its form, and is joined with the clock time of `now`.
std::string report_date_formatted(const NewReport& r, const std::tm& now) {
  if (r.report_date) return *r.report_date + " " + strftime_text(now, "%H:%M");
  return strftime_text(now, "%Y-%m-%d %H:%M");
}

core::Result<std::string> new_report_frontmatter_yaml(const NewReport& r, const std::string& date_formatted) {
  core::Value m = core::Value::mapping();
  // An absent value leaves its key out instead of writing a null; the keys appended directly below
  // are written even when their text is empty.
  auto put = [&](const char* key, const std::optional<std::string>& v) {
    if (v) m.append(key, *v);
  };
  m.append("id", r.id);
  m.append("type", r.report_type);
  m.append("title", r.title);
  m.append("patient", r.patient);
  m.append("specialty", r.specialty);
  m.append("episode", r.episode);
  m.append("created_at", r.created_at);
  m.append("updated_at", r.updated_at);
  m.append("date_formatted", date_formatted);
  put("author_specialty", r.author_specialty);
  put("author_name", r.author_name);
  put("recording", r.recording);
  put("attachment", r.attachment);
  if (r.status) m.append("status", std::string(core::enum_text(*r.status)));
  put("error", r.error);
  put("appointment_datetime", r.appointment_datetime);
  put("case_details", r.case_details);
  put("module", r.module);
  put("prompt_hash", r.prompt_hash);
  put("model_profile", r.model_profile);
  auto yaml = core::emit_yaml(m);
  if (!yaml) return core::fail(core::error_from_yaml(std::move(yaml.error())));
  return std::move(*yaml);
}

core::Result<std::string> create_report_file_at(const fs::path& root, const NewReport& r, const std::tm& now) {
  fs::path folder = episode_dir(root, r.patient, r.specialty, r.episode) / std::string(kReportsFolder);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return core::fail(core::error_from_io(ec));

  std::string first = first_report_filename(r, now);
  // The name can carry the caller's display name or report type, so it is checked before it is
  // joined to the folder.
  MV_TRY_VOID(core::validate_path_segment(first, "Filename"));

  auto yaml = MV_TRY(new_report_frontmatter_yaml(r, report_date_formatted(r, now)));
  std::string text;
  // The closing fence must start its own line, hence the newline check: "id: x" becomes "---",
  // "id: x", "---", an empty line, then the body.
  if (!yaml.starts_with("---")) text += "---\n";
  text += yaml;
  if (!text.ends_with("\n")) text += "\n";
  text += "---\n\n";
  text += r.body;

  // The file is written once under a hidden temporary name, then committed under the first
  // free candidate by a rename that fails rather than replace what another creation made.
  fs::path tmp = folder / frontmatter::hidden_temp_name(first);
  MV_TRY_VOID(write_new_file(tmp, text));
  std::string stem = stem_without_md(first);
  std::string candidate = first;
  // Candidates are built from the stem each time: "X.md", "X (2).md", "X (3).md", never "X (2)
  // (3).md".
  for (std::uint64_t counter = 2;; ++counter) {
    fs::path target = folder / candidate;
    struct stat st;
    // lstat looks at the entry itself, so a dangling link also counts as taken. If it fails for a
    // reason other than a missing entry, the rename is still tried and its error decides.
    if (::lstat(target.c_str(), &st) != 0) {
      if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return candidate;
      int err = errno;
      // EEXIST means the name was taken between the lstat and the rename, so the loop goes on to
      // the next counter; other errors drop the temporary file and end the creation.
      if (err != EEXIST) {
        ::unlink(tmp.c_str());
        return core::fail(MavrelError::rename(core::io_error_text(std::error_code(err, std::generic_category()))));
      }
    }
    // A 64-bit counter has at most 20 digits, so 24 bytes hold it and to_chars cannot run out of
    // room.
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, counter);
    candidate = stem + " (" + std::string(buf, res.ptr) + ").md";
  }
}

core::Result<std::string> create_report_file(const fs::path& root, const NewReport& r) {
  return create_report_file_at(root, r, core::local_calendar_now());
}

}  // namespace mv::reports
