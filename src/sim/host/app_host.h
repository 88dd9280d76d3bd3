#pragma once
// The app on a simulated phone: the engine with every component type, the content, the key-value
// store in the data folder, the phone's services, the AR service over a room, the audio output and
// scripted input. Starts the app at the "Title" scene.
#include <memory>
#include <string>

#include "sim/host/sim_options.h"

namespace engine {
class Engine;
class ComponentRegistry;
class ContentLibrary;
class Resources;
class KeyValueStore;
class AudioOutput;
}  // namespace engine

namespace sim {

class ScriptedInput;
class SimDevice;
class SimArCoreService;
class SimArKitService;
class ArRoomSimulation;
struct SimCamera;
class ContentWatch;

class AppHost {
 public:
  // Null with the error (naming the file and place) when the options or content are unusable.
  static std::unique_ptr<AppHost> Create(const SimOptions& options, std::string* error);
  ~AppHost();

  void Step();

  engine::Engine& Engine();
  engine::ContentLibrary& Content();
  // Content errors met while running, and a scene that could not be built.
  ContentWatch& Watch();
  engine::Resources& Resources();
  engine::KeyValueStore& Store();
  engine::AudioOutput& Audio();
  ScriptedInput& Input();
  SimDevice& Device();
  ArRoomSimulation& Ar();
  const SimOptions& Options() const;

 private:
  AppHost();
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// Every component type of the platform and the app.
void RegisterAllComponents(engine::ComponentRegistry& registry);

}  // namespace sim
