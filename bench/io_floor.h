#pragma once

// The floor of a vault scan: the time one thread takes to open, and read once the first
// 4 KiB of, every folder the scan lists and every file it must look at.

#include <filesystem>
#include <string>
#include <vector>

namespace mv::bench {

struct IoSet {
  std::vector<std::string> dirs;
  std::vector<std::string> files;
};

// What the vault index looks at: root, person folders, their cases folder and case files,
// person records, specialty and episode folders, consultation folders and the report,
// document and recording folders.
IoSet index_io(const std::filesystem::path& root);

// What the in-progress and appointment scans look at: root, person, specialty and episode
// folders, "Reports"/"reports" and every ".md" file in them.
IoSet report_scan_io(const std::filesystem::path& root);

// Seconds for one single-threaded pass over the set (open, one 4 KiB read, close).
double time_floor(const IoSet& set);

// Seconds for one single-threaded pass that lists the set's folders as time_floor does and only
// stats its files (what checking kept facts against the files costs at the least).
double time_stat_floor(const IoSet& set);

}  // namespace mv::bench
