#pragma once

// Directory listing and file reading for the vault walks, on POSIX directory descriptors:
// entries are listed with their type from the listing itself (a stat only for links and
// unknown types), folders are opened relative to their parent, and report front matter is
// read only up to its closing line.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mv::reports {

// An open folder; closes itself. Invalid when the folder could not be opened.
class Dir {
 public:
  Dir() = default;
  // Opens `path` (absolute or relative to the working folder), following links.
  // `err` receives errno when the folder cannot be opened.
  static Dir open(const std::string& path, int* err = nullptr);
  // Opens the entry `name` of this folder, following links.
  Dir open_child(std::string_view name) const;
  Dir(Dir&& other) noexcept;
  Dir& operator=(Dir&& other) noexcept;
  Dir(const Dir&) = delete;
  Dir& operator=(const Dir&) = delete;
  ~Dir();

  bool valid() const { return fd_ >= 0; }
  int fd() const { return fd_; }

 private:
  explicit Dir(int fd) : fd_(fd) {}
  int fd_ = -1;
};

enum class EntryKind : unsigned char { Unknown, File, Folder, Other };

struct DirEntry {
  std::string name;
  unsigned char dtype = 0;  // d_type of the listing
};

// Lists the folder (without "." and ".."), sorted by the bytes of the names. False when the
// folder cannot be listed; `out` then holds nothing.
bool list_dir(const Dir& dir, std::vector<DirEntry>& out);

// Kind of an entry with links followed: a broken link or an entry that cannot be inspected is
// Unknown.
EntryKind entry_kind(const Dir& dir, const DirEntry& e);
// Kind of the entry `name` of `dir` (links followed); Unknown when it cannot be inspected.
EntryKind kind_at(const Dir& dir, std::string_view name);
// Whether anything can be inspected under `name` (links followed).
bool exists_at(const Dir& dir, std::string_view name);

// The front matter of a Markdown file read only as far as needed: the file is read in 4 KiB
// steps until the closing line of its front matter. `text` holds the bytes read (the opening
// and closing lines included); `frontmatter` is the text between them. None when the file
// cannot be read, or has no front matter.
struct FrontmatterPrefix {
  std::string text;
  std::size_t begin = 0, end = 0;
  std::string_view frontmatter() const { return std::string_view(text).substr(begin, end - begin); }
};
std::optional<FrontmatterPrefix> read_frontmatter_prefix(const Dir& dir, std::string_view name);
// The same for an entry of the folder's listing. One the listing calls a regular file is opened
// straight away, without the inspection that an open by name makes first (three system calls of
// the six a file costs otherwise): a walk over every report of a vault spends most of its time in
// these calls.
std::optional<FrontmatterPrefix> read_frontmatter_prefix(const Dir& dir, const DirEntry& entry);

// Reads the whole file; none when it cannot be opened or read.
std::optional<std::string> read_whole_at(const Dir& dir, std::string_view name);

// Locates the front matter in `text`: skips a byte-order mark and leading CR/LF, expects an
// opening "---" line and returns the offsets [begin, end) of the front matter and the offset
// just after the closing line's line feed (or the text's end when the closing line is the
// last). `complete` is false when the text ends before a closing line was seen, or inside a
// candidate closing line (more bytes could change the outcome).
struct FrontmatterBounds {
  bool found = false;
  bool complete = true;
  std::size_t begin = 0, end = 0, after = 0;
};
FrontmatterBounds locate_frontmatter(std::string_view text, bool at_eof);

}  // namespace mv::reports
