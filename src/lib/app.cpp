#include "lib/app.h"

#include <exception>
#include <iostream>

#include "lib/runtime.h"

namespace mv::lib {

App::App(std::shared_ptr<Runtime> runtime, EventSink sink)
    : runtime_(std::move(runtime)),
      state_(std::make_shared<ManagedState>()),
      sink_(std::make_shared<EventSink>(std::move(sink))) {}

void App::emit(const std::string& event, const nlohmann::json& payload) const {
  if (!sink_ || !*sink_) return;
  try {
    (*sink_)(event, payload);
  } catch (const std::exception& e) {
    // An event that cannot be delivered must not fail the work that sent it.
    std::cerr << "[events] cannot send " << event << ": " << e.what() << '\n';
  }
}

}  // namespace mv::lib
