#pragma once

#include <string>

#include "core/error.h"

namespace mv::web_import {

// Fetches one web page and returns its readable text (`html_to_text`). A bare host name is
// fetched over HTTPS. At most 10 MiB of the page is read and at most 5 redirects followed,
// over http(s) only, with TLS peers verified; 20 seconds for the whole request.
core::Result<std::string> fetch_url_text(const std::string& url);

}  // namespace mv::web_import
