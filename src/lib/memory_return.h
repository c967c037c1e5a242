#pragma once

#include <cstddef>

// Giving memory back to the system after large work. A reply of many megabytes (the vault
// index) and the scans behind it leave freed memory in the allocator's per-thread arenas; the
// program returns it rather than keeping it for the rest of its life.
namespace mv::lib {

// Replies of this size or more count as large work.
inline constexpr std::size_t kLargeReply = std::size_t{1} << 20;

// Returns the free memory of every arena to the system once the program has done no large
// work for a second, on a thread of its own: work that follows at once (a burst of scans)
// keeps its memory, and no caller waits for the return.
void return_freed_memory_soon();

// Sets up the allocator of a long-lived program, before its threads start: blocks of a quarter
// megabyte or more (replies, file texts, the index being built) are mapped on their own and
// unmapped when freed, instead of staying in an arena once the first such block was freed; and
// the threads share one arena per core (not the allocator's eight per core), so what one worker
// frees serves the next instead of staying in the arena of a worker that has ended, while a
// vault walk's threads (one per core) do not wait on each other's arena.
void keep_allocator_lean();

}  // namespace mv::lib
