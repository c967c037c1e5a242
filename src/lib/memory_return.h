#pragma once

#include <cstddef>

// Giving memory back to the system after large work. A reply of many megabytes (the vault
// index) and the scans behind it leave freed memory in the allocator's per-thread arenas; the
// program returns it rather than keeping it for the rest of its life.
namespace mv::lib {

// Replies of this size or more count as large work.
inline constexpr std::size_t kLargeReply = std::size_t{1} << 20;

// Blocks of a megabyte or more get pages of their own, handed back when they are freed (the
// allocator would otherwise raise that bound after the first large block and keep later ones
// in its arenas). Called once at start, before any thread.
void keep_large_blocks_apart();

// Returns the free memory of every arena to the system. Takes a few milliseconds: call it
// after large work, off the main thread.
void return_freed_memory();

}  // namespace mv::lib
