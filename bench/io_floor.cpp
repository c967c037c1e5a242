/*
 * Lists the folders and files that a scan of a vault has to touch, and times one thread doing just
 * that I/O as a lower bound to compare the scan with. index_io and report_scan_io walk the tree
 * and fill an IoSet; time_floor and time_stat_floor then replay such a set. Walking, sorting and
 * building paths thus stay outside the timed part. Paths that cannot be opened are passed over
 * during timing.
 */
#include "io_floor.h"

#include <algorithm>
#include <chrono>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mv::bench {

namespace fs = std::filesystem;

namespace {

// Iteration order is unspecified, so sorting by path gives the same set order on each run. A
// missing or unreadable folder gives an empty list, and an error midway ends the list there.
std::vector<fs::directory_entry> sorted_entries(const fs::path& dir) {
  std::vector<fs::directory_entry> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) out.push_back(*it);
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.path() < b.path(); });
  return out;
}

// With the error_code overload, an entry that cannot be examined counts as no folder instead of
// throwing.
bool is_dir(const fs::directory_entry& e) {
  std::error_code ec;
  return e.is_directory(ec);
}
bool is_file(const fs::directory_entry& e) {
  std::error_code ec;
  return e.is_regular_file(ec);
}

}  // namespace

// Goes down from the root through person, specialty and episode folders to the episode's
// subfolders, adding each folder before its contents.
IoSet index_io(const fs::path& root) {
  IoSet s;
  s.dirs.push_back(root.native());
  for (const auto& p : sorted_entries(root)) {
    std::string pn = p.path().filename().native();
    if (pn[0] == '_' || !is_dir(p)) continue;
    s.dirs.push_back(p.path().native());
    std::error_code ec;
    // At most one record per person: the first of the three names that exists wins, so a
    // person.json beside a person.md is not listed.
    if (fs::exists(p.path() / "person.md", ec))
      s.files.push_back((p.path() / "person.md").native());
    else if (fs::exists(p.path() / "person.json", ec))
      s.files.push_back((p.path() / "person.json").native());
    else if (fs::exists(p.path() / "patient.json", ec))
      s.files.push_back((p.path() / "patient.json").native());
    // Handled here because the loop below skips names that start with an underscore.
    if (fs::is_directory(p.path() / "_cases", ec)) {
      s.dirs.push_back((p.path() / "_cases").native());
      for (const auto& c : sorted_entries(p.path() / "_cases"))
        if (is_file(c)) s.files.push_back(c.path().native());
    }
    for (const auto& sp : sorted_entries(p.path())) {
      if (sp.path().filename().native()[0] == '_' || !is_dir(sp)) continue;
      s.dirs.push_back(sp.path().native());
      for (const auto& ep : sorted_entries(sp.path())) {
        if (!is_dir(ep)) continue;
        s.dirs.push_back(ep.path().native());
        for (const auto& sub : sorted_entries(ep.path())) {
          if (!is_dir(sub)) continue;
          // Only these subfolders are listed, and their files are not added: "Consultation_1" goes
          // in, "Notes" does not.
          std::string n = sub.path().filename().native();
          if (n.starts_with("Consultation_") || n == "Reports" || n == "reports" || n == "Files" || n == "files" ||
              n == "Recordings" || n == "recordings")
            s.dirs.push_back(sub.path().native());
        }
      }
    }
  }
  return s;
}

// Same descent as index_io, but it also skips dot folders at the top, and takes only report files
// instead of person records and cases.
IoSet report_scan_io(const fs::path& root) {
  IoSet s;
  s.dirs.push_back(root.native());
  for (const auto& p : sorted_entries(root)) {
    std::string pn = p.path().filename().native();
    if (pn[0] == '_' || pn[0] == '.' || !is_dir(p)) continue;
    s.dirs.push_back(p.path().native());
    for (const auto& sp : sorted_entries(p.path())) {
      if (sp.path().filename().native()[0] == '_' || !is_dir(sp)) continue;
      s.dirs.push_back(sp.path().native());
      for (const auto& ep : sorted_entries(sp.path())) {
        if (!is_dir(ep)) continue;
        s.dirs.push_back(ep.path().native());
        // Both spellings are tried, and an episode that has both contributes both.
        for (const char* folder : {"Reports", "reports"}) {
          fs::path f = ep.path() / folder;
          std::error_code ec;
          if (!fs::is_directory(f, ec)) continue;
          s.dirs.push_back(f.native());
          // The extension must match exactly; testing it first spares other files the type check.
          for (const auto& r : sorted_entries(f))
            if (r.path().extension() == ".md" && is_file(r)) s.files.push_back(r.path().native());
        }
      }
    }
  }
  return s;
}

namespace {

// Opens every folder of the set and reads its first block of entries into `buf`.
void list_dirs(const IoSet& set, char (&buf)[4096]) {
  for (const auto& d : set.dirs) {
    // O_DIRECTORY makes the open fail on anything but a folder, which is then skipped.
    int fd = ::open(d.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    (void)::getdents64(fd, buf, sizeof buf);
    ::close(fd);
  }
}

}  // namespace

// Reads at most the first 4096 bytes of each file. A set of 10 folders and 50 files costs 60 opens
// and 60 reads.
double time_floor(const IoSet& set) {
  // Aligned to 8 bytes because getdents64 fills it with records that hold 64-bit fields.
  alignas(8) char buf[4096];
  auto start = std::chrono::steady_clock::now();
  list_dirs(set, buf);
  for (const auto& f : set.files) {
    int fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    // Only the cost of the read counts, not what it brings.
    [[maybe_unused]] const ssize_t got = ::read(fd, buf, sizeof buf);
    ::close(fd);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Lists the folders as time_floor does but never opens the files: 10 folders and 50 files cost 10
// opens and 50 stats.
double time_stat_floor(const IoSet& set) {
  alignas(8) char buf[4096];
  auto start = std::chrono::steady_clock::now();
  list_dirs(set, buf);
  struct stat st {};
  for (const auto& f : set.files) (void)::stat(f.c_str(), &st);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace mv::bench
