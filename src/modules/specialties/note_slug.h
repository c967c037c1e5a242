#pragma once

#include <string>
#include <string_view>

namespace mv::specialties {

// Title → file-name slug: full lower-casing (root locale), letters (Alphabetic) and numbers
// (Nd, Nl, No) kept, everything else a "-", runs of "-" joined, no "-" at either end.
std::string note_file_slug(std::string_view title);

}  // namespace mv::specialties
