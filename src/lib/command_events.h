#pragma once

// The events the back end sends to the page, each declared once with its payload's type; the
// table dump describes them (and their payloads) to the page's command map.
//
//   lib::emit(app, lib::kMemoryProposalUpdated, patient);

#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"
#include "lib/app.h"
#include "lib/command.h"

namespace mv::lib {

// Where a report lives.
struct ReportLocation {
  std::string patient;
  std::string specialty;
  std::string episode;
  std::string filename;
  static const core::Record<ReportLocation>& record_spec();
};

// An event name with the type of its payload (void: null).
template <class P>
struct Event {
  std::string_view name;
};

// A report was created, changed state, was released, moved in time or deleted.
inline constexpr Event<ReportLocation> kReportGenerationUpdated{"report-generation-updated"};
// A person's memory proposal was stored or removed; the payload is the person folder.
inline constexpr Event<std::string> kMemoryProposalUpdated{"memory-proposal-updated"};
// The cloud account finished registering.
inline constexpr Event<void> kCloudReady{"cloud-ready"};
// Registering the cloud account failed; the payload is the error text.
inline constexpr Event<std::string> kCloudError{"cloud-error"};

// The payload in its JSON form, as a reply of that type would be.
template <class P>
nlohmann::json event_payload(const P& payload) {
  return ResultCodec<P>::encode(payload);
}

template <class P>
void emit(const App& app, const Event<P>& event, const P& payload) {
  app.emit(std::string(event.name), event_payload(payload));
}
inline void emit(const App& app, const Event<void>& event) { app.emit(std::string(event.name), nullptr); }

// One event as the table describes it to tools.
struct EventSpec {
  std::string_view name;
  Describe payload = nullptr;
};

// Every event above.
std::vector<EventSpec> program_events();

}  // namespace mv::lib
