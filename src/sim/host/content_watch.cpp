/*
 * Passes scene lookups and builds on to the content library and gathers problem texts from it and
 * from outside reporters. Build keeps the first scene failure, and TakeNew empties both lists and
 * adds to the running count.
 */
#include "sim/host/content_watch.h"

#include <fmt/format.h>

#include "platform/content/content_library.h"

namespace sim {

ContentWatch::ContentWatch(engine::ContentLibrary& library) : library_(library) {}

bool ContentWatch::Exists(std::string_view name) const { return library_.Exists(name); }

bool ContentWatch::Build(std::string_view name, engine::Engine& engine, std::string* error) {
  std::string why;
  const bool ok = library_.Build(name, engine, &why);
  if (!ok && !unloadable_) {
    const std::string file = (library_.Root() / "scenes" / (std::string(name) + ".json")).string();
    // The library's problem with the file says where; it still counts as found.
    std::string where = fmt::format("{}: {}", file, why);
    for (auto& p : library_.TakeProblems()) {
      // The first match wins: "a.json: why" becomes something like "a.json:12: why", which no
      // longer starts with "a.json: ".
      if (p.file == file && where.starts_with(file + ": ")) where = p.ToString();
      // Taken out of the library's list, so it is kept here for TakeNew to deliver.
      pending_.push_back(p.ToString());
    }
    unloadable_ = fmt::format("{} (the scene \"{}\" cannot be loaded)", where, name);
  }
  if (error) *error = why;
  return ok;
}

void ContentWatch::Report(std::string problem) { pending_.push_back(std::move(problem)); }

std::vector<std::string> ContentWatch::TakeNew() {
  std::vector<std::string> found;
  for (auto& p : library_.TakeProblems()) found.push_back(p.ToString());
  for (auto& p : pending_) found.push_back(std::move(p));
  pending_.clear();
  count_ += static_cast<int>(found.size());
  return found;
}

}  // namespace sim
