#include "lib/memory_return.h"

#include <malloc.h>

namespace mv::lib {

void keep_large_blocks_apart() { mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeReply)); }

void return_freed_memory() { malloc_trim(0); }

}  // namespace mv::lib
