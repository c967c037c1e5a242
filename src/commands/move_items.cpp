// The move commands: an episode to another specialty of its person; a report, a recording or
// a consultation folder to another specialty and episode.

#include <optional>
#include <string>
#include <vector>

#include "lib/command.h"
#include "modules/cases/moves.h"

namespace mv::commands {

// Makes the four move operations of the cases module callable by name with keyed arguments. The
// table built at the end pairs a command name with its handler and with one argument descriptor
// per handler parameter. A handler leaves the app argument unused, packs its arguments into the
// request of the matching cases function and hands back that function's result unchanged. No name
// is tested and no file is touched in these handlers, and they share no state.
std::vector<lib::Command> move_items_commands();

namespace {

using core::Result;
using lib::App;
using OptString = std::optional<std::string>;

// The source specialty may be absent; it is passed on as an empty optional and not replaced by a
// default, so choosing a source is left to the cases function.
Result<std::string> move_episode(const App&, std::string patient, OptString from_specialty, std::string to_specialty,
                                 std::string episode, OptString vault_path) {
  // The braces fill the request by position. Specialty and episode are both plain strings, so two
  // values swapped here would still compile and move the wrong folder.
  return cases::move_episode({std::move(patient), std::move(from_specialty), std::move(to_specialty),
                              std::move(episode), std::move(vault_path)});
}

// Only the source specialty is optional; the source episode must be named, unlike the recording
// and consultation moves, which need both.
Result<std::string> move_report(const App&, std::string patient, OptString from_specialty, std::string from_episode,
                                std::string to_specialty, std::string to_episode, std::string filename,
                                OptString vault_path) {
  return cases::move_report({std::move(patient), std::move(from_specialty), std::move(from_episode),
                             std::move(to_specialty), std::move(to_episode), std::move(filename),
                             std::move(vault_path)});
}

Result<std::string> move_recording(const App&, std::string patient, std::string from_specialty,
                                   std::string from_episode, std::string to_specialty, std::string to_episode,
                                   std::string filename, OptString vault_path) {
  return cases::move_recording({std::move(patient), std::move(from_specialty), std::move(from_episode),
                                std::move(to_specialty), std::move(to_episode), std::move(filename),
                                std::move(vault_path)});
}

Result<std::string> move_consultation(const App&, std::string patient, std::string from_specialty,
                                      std::string from_episode, std::string to_specialty, std::string to_episode,
                                      std::string consultation, OptString vault_path) {
  return cases::move_consultation({std::move(patient), std::move(from_specialty), std::move(from_episode),
                                   std::move(to_specialty), std::move(to_episode), std::move(consultation),
                                   std::move(vault_path)});
}

}  // namespace

std::vector<lib::Command> move_items_commands() {
  using lib::arg;
  using lib::command;
  using lib::Mode;
  // Descriptors stand in the handler's parameter order, which differs per command: move_episode
  // takes toSpecialty before episode, the others take fromEpisode before toSpecialty.
  return {
      command("move_episode", Mode::Task, &move_episode, arg<std::string>("patient"), arg<OptString>("fromSpecialty"),
              arg<std::string>("toSpecialty"), arg<std::string>("episode"), arg<OptString>("vaultPath")),
      command("move_report", Mode::Task, &move_report, arg<std::string>("patient"), arg<OptString>("fromSpecialty"),
              arg<std::string>("fromEpisode"), arg<std::string>("toSpecialty"), arg<std::string>("toEpisode"),
              arg<std::string>("filename"), arg<OptString>("vaultPath")),
      command("move_recording", Mode::Task, &move_recording, arg<std::string>("patient"),
              arg<std::string>("fromSpecialty"), arg<std::string>("fromEpisode"), arg<std::string>("toSpecialty"),
              arg<std::string>("toEpisode"), arg<std::string>("filename"), arg<OptString>("vaultPath")),
      command("move_consultation", Mode::Task, &move_consultation, arg<std::string>("patient"),
              arg<std::string>("fromSpecialty"), arg<std::string>("fromEpisode"), arg<std::string>("toSpecialty"),
              arg<std::string>("toEpisode"), arg<std::string>("consultation"), arg<OptString>("vaultPath")),
  };
}

}  // namespace mv::commands
