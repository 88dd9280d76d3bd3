#pragma once
// The parts of a run around the script: rendered frames and the content check's set-up.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/content/content_check.h"
#include "sim/run/app_probe.h"

namespace engine {
class ComponentRegistry;
class ContentLibrary;
class Resources;
class HookTable;
class ResourceAssetSource;
}  // namespace engine

namespace sim {

class AppHost;
class FrameRecorder;
class Trace;

// Renders frames into a folder when asked (--frames), and a contact sheet at the end.
class RunHooks {
 public:
  RunHooks(AppHost& host, Trace& trace, const std::string& framesDir, double intervalSeconds);
  ~RunHooks();
  void AfterFrame(const AppSnapshot& snapshot);
  void FrameNow(const std::string& name);
  void Finish();
  const std::string& FramesSummary() const { return summary_; }
  // Null without --frames.
  FrameRecorder* Recorder();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string summary_;
};

// What the content check needs: the library over the content, the app's timeline hooks, and the
// check of the story files.
class ContentCheckSetup {
 public:
  ContentCheckSetup(engine::ComponentRegistry& registry, engine::Resources& resources, const std::filesystem::path& root);
  ~ContentCheckSetup();
  engine::ContentLibrary& Library();
  const engine::HookTable* Hooks() const;
  std::vector<engine::ExtraContentCheck> Extra() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Problems of one scenario file's shape (sheets → list → rows of Speaker, Text, SpeakerImageFile).
void CheckStoryFile(const std::filesystem::path& file, std::vector<engine::ContentProblem>& problems);

}  // namespace sim
