#pragma once
// Watches the content while the app runs: every problem the content library, a timeline or a
// resource load reports is a content error the app lives through; a scene whose file cannot be
// built is bad input the run cannot go on with. Stands between the engine and the content library
// as its scene source.
#include <optional>
#include <string>
#include <vector>

#include "platform/loop/engine.h"

namespace engine {
class ContentLibrary;
struct ContentProblem;
}  // namespace engine

namespace sim {

class ContentWatch : public engine::SceneSource {
 public:
  explicit ContentWatch(engine::ContentLibrary& library);

  bool Exists(std::string_view name) const override;
  bool Build(std::string_view name, engine::Engine& engine, std::string* error) override;

  // A problem found outside the library (a timeline, a resource load), as text naming the file.
  void Report(std::string problem);
  // Problems since the last call, the library's included, each as "file:line: message".
  std::vector<std::string> TakeNew();
  int Count() const { return count_; }
  // The first scene that could not be built: "FILE:LINE: ... (the scene "NAME" cannot be loaded)".
  const std::optional<std::string>& UnloadableScene() const { return unloadable_; }

 private:
  engine::ContentLibrary& library_;
  std::vector<std::string> pending_;
  int count_ = 0;
  std::optional<std::string> unloadable_;
};

}  // namespace sim
