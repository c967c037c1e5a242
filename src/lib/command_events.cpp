/*
 * Gives a report location its JSON keys and lists the declared events with their payload types for
 * tools.
 */
#include "lib/command_events.h"

namespace mv::lib {

const core::Record<ReportLocation>& ReportLocation::record_spec() {
  static const auto spec = core::Record<ReportLocation>("ReportLocation")
                               .required("patient", &ReportLocation::patient)
                               .required("specialty", &ReportLocation::specialty)
                               .required("episode", &ReportLocation::episode)
                               .required("filename", &ReportLocation::filename);
  return spec;
}

namespace {
// Only the name comes from `e`; the payload's type comes from P, as a function that describes it
// once called with a catalogue.
template <class P>
EventSpec spec(const Event<P>& e) {
  return EventSpec{e.name, &ReplyType<P>::describe};
}
}  // namespace

std::vector<EventSpec> program_events() {
  return {spec(kReportGenerationUpdated), spec(kMemoryProposalUpdated), spec(kCloudReady), spec(kCloudError)};
}

}  // namespace mv::lib
