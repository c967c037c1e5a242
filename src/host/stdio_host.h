#pragma once

#include <cstdio>
#include <istream>

namespace mv::host {

// Serves the program's command table over JSON lines until `in` ends, then waits for every
// call in flight to be answered. One request per line:
//   {"id":1,"cmd":"get_vault_index","args":{"vaultPath":"v"}}
// answered by one line each, in any order:
//   {"id":1,"ok":<result>}   or   {"id":1,"err":<error JSON or text>}
// and events as {"event":"<name>","payload":<value>}. Main-thread and inline commands run on the
// reading thread; writes to `out` are serialised. Returns the process exit code.
// The environment may point the outside services at fake servers: MAVREL_HOST_ANTHROPIC_BASE,
// MAVREL_HOST_GROQ_BASE, MAVREL_HOST_CLOUD_ACCOUNT_BASE, MAVREL_HOST_CLOUD_PROXY_BASE.
int serve_stdio(std::istream& in, std::FILE* out);

}  // namespace mv::host

namespace mv::lib {
class CommandTable;
}

namespace mv::host {

// The same over another table (tests).
int serve_stdio(std::istream& in, std::FILE* out, const lib::CommandTable& table);

}  // namespace mv::host
