/*
 * Builds one complete app run from the options and owns its parts until the host is destroyed.
 * Create checks the folders and the room first, then makes the engine, the content loaders, the
 * phone, one AR service and the outputs, registers what the engine must find, and at last loads
 * the start scene. The pieces live together in one heap object and refer to each other by raw
 * pointer or reference, so the order of making and of destroying them matters. After that, Step
 * drives the engine and the accessors hand out references that last as long as the host.
 */
#include "sim/host/app_host.h"

#include <fmt/format.h>

#include "core/sorvia_initializer.h"
#include "platform/ar/ar_bridge.h"
#include "platform/ar/register_ar_session.h"
#include "platform/audio/audio_components.h"
#include "platform/audio/audio_output.h"
#include "platform/content/content_library.h"
#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/physics/physics_components.h"
#include "platform/render/render_components.h"
#include "platform/render/screen_capture.h"
#include "platform/resources/resource_asset_source.h"
#include "platform/resources/resources.h"
#include "platform/storage/key_value_store.h"
#include "platform/timeline/timeline_components.h"
#include "platform/timeline/timeline_loader.h"
#include "platform/timeline/timeline_system.h"
#include "platform/ui/event_system.h"
#include "platform/ui/register_ui.h"
#include "register_app.h"
#include "platform/render/camera_background.h"
#include "sim/ar/room_camera_image.h"
#include "sim/ar/room_loader.h"
#include "sim/ar/sim_arcore_service.h"
#include "sim/ar/sim_arkit_service.h"
#include "sim/device/sim_device.h"
#include "sim/host/content_watch.h"
#include "sim/host/hooks_setup.h"
#include "sim/input/scripted_input.h"

namespace sim {

// Modules add their own types, so a new module with components needs a call here. Create runs this
// before it hands the registry to the content library.
void RegisterAllComponents(engine::ComponentRegistry& registry) {
  engine::RegisterAudioComponents(registry);
  engine::RegisterUiComponents(registry);
  engine::RegisterRenderComponents(registry);
  engine::RegisterPhysicsComponents(registry);
  engine::RegisterTimelineComponents(registry);
  engine::ar::RegisterArSessionComponents(registry);
  Ravo::RegisterAppComponents(registry);
}

// The order of declaration matters: what the destructor body leaves is destroyed from the bottom
// up. So the content watch goes before the library it refers to, the library before its asset
// source and registry, the asset source before the resources, and the device installation before
// the device.
struct AppHost::Parts {
  SimOptions options;
  std::unique_ptr<engine::Engine> engine;
  engine::ComponentRegistry registry;
  std::unique_ptr<engine::Resources> resources;
  std::unique_ptr<engine::ResourceAssetSource> assets;
  std::unique_ptr<engine::ContentLibrary> content;
  std::unique_ptr<ContentWatch> contentWatch;
  std::unique_ptr<engine::KeyValueStore> store;
  std::unique_ptr<SimDevice> device;
  std::unique_ptr<engine::DeviceInstallation> deviceInstallation;
  std::unique_ptr<SimArCoreService> arCore;
  std::unique_ptr<SimArKitService> arKit;
  std::unique_ptr<RoomCameraImage> cameraImage;
  std::unique_ptr<engine::AudioOutput> audio;
  std::unique_ptr<engine::EventSystem> eventSystem;
  // Keeps the app's log on although the Title scene switches it off, as options.logEnabled asks.
  Ravo::utility::LogSwitchOverride keepLogOn;
  ScriptedInput input;

  // Runs as well when Create gives up halfway; resetting a pointer that was never set does
  // nothing.
  ~Parts() {
    // The scene goes first, while every service it may call on its way out is still there.
    audio.reset();
    eventSystem.reset();
    // After the audio output and the event system, which were constructed with a reference to this
    // engine. Left to the member order it would outlive the services, being declared near the top.
    engine.reset();
  }
};

AppHost::AppHost() : parts_(std::make_unique<Parts>()) {}
// Defined here because unique_ptr needs the complete Parts to delete it, and the header only
// declares it.
AppHost::~AppHost() = default;

// Stops at the first failure and returns null, so error must point to a string. Whatever was made
// until then is torn down with the local host.
std::unique_ptr<AppHost> AppHost::Create(const SimOptions& options, std::string* error) {
  std::unique_ptr<AppHost> host(new AppHost());
  // The lambdas below capture p by reference. It names the heap object the host owns, so it stays
  // valid after the host pointer has been returned.
  Parts& p = *host->parts_;
  p.options = options;
  const std::filesystem::path content = options.contentDir.empty() ? std::filesystem::path(VELKIN_DEFAULT_CONTENT)
                                                                    : options.contentDir;
  if (!std::filesystem::is_directory(content)) {
    *error = fmt::format("{}: the content folder does not exist", content.string());
    return nullptr;
  }
  // Options() then gives the folder really in use, even when the caller left it empty.
  p.options.contentDir = content;
  const std::filesystem::path data = options.device.dataFolder;
  if (data.empty()) {
    *error = "no data folder given";
    return nullptr;
  }
  std::error_code ec;
  if (options.fresh) std::filesystem::remove_all(data, ec);
  // A folder that already exists is no error, so a run without fresh goes on with the data in it.
  std::filesystem::create_directories(data, ec);
  if (ec) {
    *error = fmt::format("{}: the data folder cannot be made: {}", data.string(), ec.message());
    return nullptr;
  }

  const std::filesystem::path roomPath = options.room.empty() ? content / "rooms" / "living_room.json" : options.room;
  RoomLoadResult room = LoadRoomFile(roomPath);
  if (!room.room) {
    *error = room.errors.empty() ? fmt::format("{}: the room cannot be read", roomPath.string())
                                   : room.errors.front();
    return nullptr;
  }

  engine::EngineOptions engineOptions;
  engineOptions.shuffleCreationSeed = options.shuffleCreationSeed;
  p.engine = std::make_unique<engine::Engine>(engineOptions);
  engine::Engine& e = *p.engine;
  e.SeedRandom(options.seed);
  e.Screen().SetNativeSize(options.screenWidth, options.screenHeight);
  engine::ScreenCapture::Of(e).SetPhotoScale(options.photoScale);

  RegisterAllComponents(p.registry);
  p.resources = std::make_unique<engine::Resources>(content);
  // Fields name templates; the library answers whether one exists once it is made.
  p.assets = std::make_unique<engine::ResourceAssetSource>(*p.resources, [&p](const std::string& name) {
    // The asset source and the library need each other. The source is made first and answers false
    // while p.content is still null; the library is then given the finished source.
    return p.content && p.content->TemplateExists(name);
  });
  p.content = std::make_unique<engine::ContentLibrary>(content, p.registry, p.assets.get());

  p.store = engine::KeyValueStore::Open(data / "store.db");
  p.device = std::make_unique<SimDevice>(options.device);
  p.deviceInstallation = std::make_unique<engine::DeviceInstallation>(p.device->Services());

  ArSimConfig arConfig = options.arConfig;
  // One seed drives the run: it seeds the engine's random numbers above and here replaces whatever
  // seed the AR config carried.
  arConfig.seed = options.seed;
  ArDeviceProfile arProfile = options.ar;
  SimDevice* device = p.device.get();
  // Only Granted counts as a yes; any other answer becomes false, with the device's description
  // beside it.
  arProfile.askCamera = [device] {
    const AskResult asked = device->AskCamera();
    return CameraAnswer{asked.answer == Answer::Granted, asked.Describe()};
  };
  // Exactly one of the two services is made, and Ar() relies on that; every platform but iOS takes
  // the ARCore branch. The object is registered twice, under its platform type and under
  // ArService, which the bridge installation below looks up.
  if (options.device.platform == engine::RuntimePlatform::Ios) {
    p.arKit = std::make_unique<SimArKitService>(*room.room, arProfile, arConfig);
    e.Services().Set<engine::ar::ArKitService>(p.arKit.get());
    e.Services().Set<engine::ar::ArService>(p.arKit.get());
  } else {
    p.arCore = std::make_unique<SimArCoreService>(*room.room, arProfile, arConfig);
    e.Services().Set<engine::ar::ArCoreService>(p.arCore.get());
    e.Services().Set<engine::ar::ArService>(p.arCore.get());
  }
  // Must follow the branch above, since Ar() dereferences whichever service was made.
  p.cameraImage = std::make_unique<RoomCameraImage>(host->Ar(), [&p](const std::string& path) {
    return p.resources ? p.resources->LoadTexture(RoomImageResource(path)) : nullptr;
  });
  e.Services().Set<engine::CameraBackground>(p.cameraImage.get());
  // The phone's screen is the app's rendering size (AR scenes render smaller): hit tests take
  // pixels of that screen. This hook runs before the bridge's Tick.
  ArRoomSimulation& arSim = p.arCore ? p.arCore->Simulation() : p.arKit->Simulation();
  e.AddPhaseHook(engine::Phase::AR, [&arSim, &e] {
    arSim.Camera().screenSize = {e.Screen().width, e.Screen().height};
  });
  engine::ar::ArBridge::Install(e, *e.Services().Get<engine::ar::ArService>());

  p.audio = std::make_unique<engine::AudioOutput>(e, engine::AudioOutputOptions{options.keepAudioSamples});
  p.eventSystem = std::make_unique<engine::EventSystem>(e);
  if (options.logEnabled) e.Services().Set<Ravo::utility::LogSwitchOverride>(&p.keepLogOn);
  e.Services().Set<engine::Resources>(p.resources.get());
  e.Services().Set<engine::KeyValueStore>(p.store.get());
  e.Services().Set<engine::ContentLibrary>(p.content.get());
  p.contentWatch = std::make_unique<ContentWatch>(*p.content);
  p.resources->SetLoadFailureListener([watch = p.contentWatch.get()](const std::string& error) { watch->Report(error); });
  // Scenes go through the watch so that a failed build is remembered, while templates come
  // straight from the library. Both must be set before LoadScene below.
  e.SetSceneSource(p.contentWatch.get());
  e.SetTemplateSource(p.content.get());
  e.SetInputSource(&p.input);
  engine::TimelineSystem& timelines = engine::TimelineSystem::Of(e);
  RegisterAllHooks(timelines.Hooks());
  // A problem does not end the load here: each one is logged and passed to the watch, and the
  // loader's result is returned as it is.
  timelines.SetLoader([resources = p.resources.get(), watch = p.contentWatch.get()](const std::string& path) {
    std::vector<engine::ContentProblem> problems;
    auto asset = engine::LoadTimelineAsset(*resources, path, problems);
    for (auto& problem : problems) {
      engine::Log::Error("{}", problem.ToString());
      watch->Report(problem.ToString());
    }
    return asset;
  });

  // Set ahead of the start scene, so that messages from building it already follow the option.
  engine::Log::SetEnabled(options.logEnabled);
  std::string sceneError;
  if (!options.startScene.empty() && !e.LoadScene(options.startScene, &sceneError)) {
    *error = sceneError;
    return nullptr;
  }
  // Reached when LoadScene succeeded or was skipped. A failed build that the watch recorded still
  // ends Create, with the text that names the file and the scene.
  if (p.contentWatch->UnloadableScene()) {
    *error = *p.contentWatch->UnloadableScene();
    return nullptr;
  }
  return host;
}

void AppHost::Step() { parts_->engine->Step(); }
engine::Engine& AppHost::Engine() { return *parts_->engine; }
engine::ContentLibrary& AppHost::Content() { return *parts_->content; }
ContentWatch& AppHost::Watch() { return *parts_->contentWatch; }
engine::Resources& AppHost::Resources() { return *parts_->resources; }
engine::KeyValueStore& AppHost::Store() { return *parts_->store; }
engine::AudioOutput& AppHost::Audio() { return *parts_->audio; }
ScriptedInput& AppHost::Input() { return parts_->input; }
SimDevice& AppHost::Device() { return *parts_->device; }
// The ARKit pointer needs no test, because Create makes that service whenever arCore stays null.
ArRoomSimulation& AppHost::Ar() {
  return parts_->arCore ? parts_->arCore->Simulation() : parts_->arKit->Simulation();
}
const SimOptions& AppHost::Options() const { return parts_->options; }

}  // namespace sim
