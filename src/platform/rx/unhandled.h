#pragma once
// Listeners of errors caught at the engine's call boundary (the crash recorder, the trace).
#include <functional>
#include <string_view>

namespace engine {

class UnhandledErrors {
 public:
  using Listener = std::function<void(std::string_view where, std::string_view what)>;
  static int AddListener(Listener listener);
  static void RemoveListener(int id);
  static void Notify(std::string_view where, std::string_view what);
};

}  // namespace engine
