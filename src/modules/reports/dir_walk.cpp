/*
 * Reads folders and files through open directory descriptors, so names are resolved relative to a
 * folder already open instead of by full path. A Dir owns its descriptor; list_dir gives its
 * entries sorted, and entry_kind tells files from folders, asking the file system only when the
 * listing did not settle it. For a front matter, read_prefix_of reads in steps and hands the text
 * so far to locate_frontmatter, until that has an answer or the file ends. Failures come back as
 * an empty or Unknown result, not as exceptions.
 */
#include "modules/reports/dir_walk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/text.h"

namespace mv::reports {

namespace {
// O_DIRECTORY makes the open fail on anything but a folder, and O_CLOEXEC keeps the descriptor out
// of programs started later.
constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr std::size_t kStep = 4096;

// Path arguments of the *at calls must be NUL-terminated; names from listings always are,
// names from callers are copied.
struct CName {
  explicit CName(std::string_view n) : s(n) {}
  const char* c_str() const { return s.c_str(); }
  std::string s;
};
}  // namespace

// `err` is written only when the open fails, so the caller sets its starting value.
Dir Dir::open(const std::string& path, int* err) {
  int fd = ::open(path.c_str(), kDirFlags);
  if (fd < 0 && err != nullptr) *err = errno;
  return Dir(fd);
}

Dir Dir::open_child(std::string_view name) const {
  if (fd_ < 0) return Dir();
  CName n(name);
  return Dir(::openat(fd_, n.c_str(), kDirFlags));
}

// The source is left with -1, so its destructor does not close the descriptor that has moved here.
Dir::Dir(Dir&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
Dir& Dir::operator=(Dir&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}
Dir::~Dir() {
  if (fd_ >= 0) ::close(fd_);
}

// Fills `out` with the entries in byte order of their names, without "." and "..". On failure
// `out` is empty, so a partial listing is never taken for a whole one.
bool list_dir(const Dir& dir, std::vector<DirEntry>& out) {
  out.clear();
  if (!dir.valid()) return false;
  // The read position belongs to the descriptor, so without going back to the start a second
  // listing of the same Dir would find nothing.
  if (::lseek(dir.fd(), 0, SEEK_SET) < 0) return false;
  // The kernel's records begin with 64-bit fields, hence the alignment for reading them in place.
  alignas(8) char buf[32 * 1024];
  for (;;) {
    ssize_t n = ::getdents64(dir.fd(), buf, sizeof buf);
    if (n < 0) {
      out.clear();
      return false;
    }
    if (n == 0) break;
    for (ssize_t off = 0; off < n;) {
      auto* d = reinterpret_cast<struct dirent64*>(buf + off);
      // Records vary in length, so the step comes from the record itself. It is taken before the
      // `continue` below, which would otherwise meet the same record forever.
      off += d->d_reclen;
      const char* nm = d->d_name;
      if (nm[0] == '.' && (nm[1] == '\0' || (nm[1] == '.' && nm[2] == '\0'))) continue;
      out.push_back(DirEntry{std::string(nm), d->d_type});
    }
  }
  // The file system returns names in an order of its own; sorting makes the result repeatable.
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return true;
}

namespace {
EntryKind kind_of_mode(mode_t m) {
  if (S_ISREG(m)) return EntryKind::File;
  if (S_ISDIR(m)) return EntryKind::Folder;
  return EntryKind::Other;
}
}  // namespace

EntryKind kind_at(const Dir& dir, std::string_view name) {
  if (!dir.valid()) return EntryKind::Unknown;
  CName n(name);
  struct stat st;
  // The flags of 0 follow symbolic links: a link to a file is a File, and a dangling one is
  // Unknown.
  if (::fstatat(dir.fd(), n.c_str(), &st, 0) != 0) return EntryKind::Unknown;
  return kind_of_mode(st.st_mode);
}

// Regular files and folders are told from the listing alone, without a system call; links, and
// entries whose type the file system did not give, need a stat of their target.
EntryKind entry_kind(const Dir& dir, const DirEntry& e) {
  switch (e.dtype) {
    case DT_REG:
      return EntryKind::File;
    case DT_DIR:
      return EntryKind::Folder;
    case DT_LNK:
    case DT_UNKNOWN: {
      struct stat st;
      if (::fstatat(dir.fd(), e.name.c_str(), &st, 0) != 0) return EntryKind::Unknown;
      return kind_of_mode(st.st_mode);
    }
    default:
      return EntryKind::Other;
  }
}

bool exists_at(const Dir& dir, std::string_view name) {
  if (!dir.valid()) return false;
  CName n(name);
  struct stat st;
  return ::fstatat(dir.fd(), n.c_str(), &st, 0) == 0;
}

// Finds the lines between the opening and the closing "---". For "---\na: 1\n---\nBody" begin is
// 4, end is 9 (the start of the closing line) and after is 13 (the start of the body). When more
// bytes could change the answer and `at_eof` is false, `complete` is false and the caller should
// call again with a longer text.
FrontmatterBounds locate_frontmatter(std::string_view t, bool at_eof) {
  FrontmatterBounds r;
  std::size_t pos = 0;
  const std::size_t n = t.size();
  if (n >= 3 && static_cast<unsigned char>(t[0]) == 0xEF && static_cast<unsigned char>(t[1]) == 0xBB &&
      static_cast<unsigned char>(t[2]) == 0xBF)
    pos = 3;
  else if (!at_eof && n < 3 && std::string_view("\xEF\xBB\xBF").substr(0, n) == t) {
    // One or two bytes of a byte order mark, or no bytes at all, do not yet tell how the file
    // starts.
    r.complete = false;
    return r;
  }
  while (pos < n && (t[pos] == '\r' || t[pos] == '\n')) ++pos;
  std::string_view rest = t.substr(pos);
  if (rest.starts_with("---\n")) {
    r.begin = pos + 4;
  } else if (rest.starts_with("---\r\n")) {
    r.begin = pos + 5;
  } else {
    // "--" may still grow into an opening line, so more text is asked for; "-x" cannot, and is
    // final.
    if (!at_eof && (std::string_view("---\r\n").starts_with(rest) || std::string_view("---\n").starts_with(rest)))
      r.complete = false;
    return r;
  }
  std::size_t line = r.begin;
  for (;;) {
    std::size_t k = t.find('\n', line);
    std::string_view text = t.substr(line, (k == std::string_view::npos ? n : k) - line);
    // A last line without its newline may go on: "---" could turn out to be "---x". Only at the
    // end of the file does it count as it stands.
    if (k == std::string_view::npos && !at_eof) {
      r.complete = false;
      return r;
    }
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (text == "---") {
      r.found = true;
      r.end = line;
      r.after = k == std::string_view::npos ? n : k + 1;
      return r;
    }
    if (k == std::string_view::npos) return r;
    line = k + 1;
  }
}

namespace {

// Reads the front matter of the open file `fd` and closes it. A file opened without being
// inspected first (`inspected` false) is opened non-blocking: should it not give its bytes at
// once, it is read on only when it is a regular file.
std::optional<FrontmatterPrefix> read_prefix_of(int fd, bool inspected) {
  FrontmatterPrefix out;
  bool eof = false;
  FrontmatterBounds b;
  for (;;) {
    std::size_t have = out.text.size();
    out.text.resize(have + kStep);
    ssize_t got = ::read(fd, out.text.data() + have, kStep);
    // Tried once, since `inspected` is now true: a regular file is switched to blocking and read
    // again, and anything else falls through to the failure below.
    if (got < 0 && !inspected && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      inspected = true;
      struct stat st;
      if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
          ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0) {
        // Takes off the bytes added for the failed read; left in, they would count as file content
        // in the next round.
        out.text.resize(have);
        continue;
      }
    }
    if (got < 0) {
      ::close(fd);
      return std::nullopt;
    }
    out.text.resize(have + static_cast<std::size_t>(got));
    eof = got == 0;
    // Looks at the whole text from its start each time, so the bounds are offsets into out.text
    // and need no adjusting between reads.
    b = locate_frontmatter(out.text, eof);
    if (b.complete || eof) break;
  }
  ::close(fd);
  if (!b.found) return std::nullopt;
  out.begin = b.begin;
  out.end = b.end;
  return out;
}

}  // namespace

std::optional<FrontmatterPrefix> read_frontmatter_prefix(const Dir& dir, std::string_view name) {
  if (!dir.valid()) return std::nullopt;
  CName n(name);
  int fd = core::open_for_reading(dir.fd(), n.c_str());
  if (fd < 0) return std::nullopt;
  return read_prefix_of(fd, true);
}

std::optional<FrontmatterPrefix> read_frontmatter_prefix(const Dir& dir, const DirEntry& entry) {
  // Only an entry listed as a regular file takes the direct open below; links and unknown types go
  // through the other overload.
  if (entry.dtype != DT_REG) return read_frontmatter_prefix(dir, entry.name);
  if (!dir.valid()) return std::nullopt;
  // Not blocking, so that what has taken the file's place since the listing (a pipe) cannot
  // hold the open; the controlling terminal is never taken.
  int fd = ::openat(dir.fd(), entry.name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  return read_prefix_of(fd, false);
}

// Reads until a read returns nothing instead of relying on a size asked for beforehand. An error
// midway gives none, not the part read so far.
std::optional<std::string> read_whole_at(const Dir& dir, std::string_view name) {
  if (!dir.valid()) return std::nullopt;
  CName n(name);
  int fd = core::open_for_reading(dir.fd(), n.c_str());
  if (fd < 0) return std::nullopt;
  std::string text;
  for (;;) {
    std::size_t have = text.size();
    text.resize(have + kStep * 4);
    ssize_t got = ::read(fd, text.data() + have, kStep * 4);
    if (got < 0) {
      ::close(fd);
      return std::nullopt;
    }
    text.resize(have + static_cast<std::size_t>(got));
    if (got == 0) break;
  }
  ::close(fd);
  return text;
}

}  // namespace mv::reports
