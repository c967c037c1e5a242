#pragma once

#include <any>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include <nlohmann/json.hpp>

namespace mv::lib {

class Runtime;

// Process-wide state that lives as long as the program: the audio slot, shared HTTP clients,
// the cached cloud key, cancelled and running report jobs. Each subsystem keeps its own type
// here; an entry is made on first use and is shared by every thread afterwards.
class ManagedState {
 public:
  template <class T>
  T& get() {
    std::lock_guard lock(mu_);
    auto& slot = slots_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }

 private:
  std::mutex mu_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> slots_;
};

// What a command gets as `app`: events to the page, the runtime for background work and the
// managed state. Copies share the same program.
class App {
 public:
  using EventSink = std::function<void(const std::string& event, const nlohmann::json& payload)>;

  App(std::shared_ptr<Runtime> runtime, EventSink sink);

  // Sends an event to the page; callable from any thread.
  void emit(const std::string& event, const nlohmann::json& payload = nullptr) const;
  Runtime& runtime() const { return *runtime_; }
  ManagedState& state() const { return *state_; }

 private:
  std::shared_ptr<Runtime> runtime_;
  std::shared_ptr<ManagedState> state_;
  std::shared_ptr<EventSink> sink_;
};

}  // namespace mv::lib
