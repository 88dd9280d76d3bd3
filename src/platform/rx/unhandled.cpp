/*
 * Passes errors to one shared list of listeners, in the order added.
 */
#include "platform/rx/unhandled.h"

#include <vector>

namespace engine {
namespace {
struct Entry {
  int id;
  UnhandledErrors::Listener listener;
};
std::vector<Entry>& Listeners() {
  static std::vector<Entry> listeners;
  return listeners;
}
int nextId = 1;
bool notifying = false;
}  // namespace

int UnhandledErrors::AddListener(Listener listener) {
  Listeners().push_back({nextId, std::move(listener)});
  return nextId++;
}

void UnhandledErrors::RemoveListener(int id) {
  std::erase_if(Listeners(), [id](const Entry& e) { return e.id == id; });
}

void UnhandledErrors::Notify(std::string_view where, std::string_view what) {
  // An error reported from inside a listener stops here instead of recursing.
  if (notifying) return;
  notifying = true;
  // Listeners may change the list mid-loop; one removed before its turn still runs.
  auto copy = Listeners();
  for (auto& e : copy) {
    try {
      e.listener(where, what);
    } catch (...) {
    }
  }
  notifying = false;
}

}  // namespace engine
