#include "sim/run/steady_states.h"

#include <ostream>

#include "sim/host/app_host.h"
#include "sim/run/script_runner.h"
#include "sim/script/script.h"

namespace sim {

namespace {

constexpr std::string_view kToPlaneSearch = R"(wait until scene Title
wait 1.2s
tap "TitleCanvas/TitleImage"
wait until scene AR timeout 10s
wait until state STORY timeout 5s
wait 5s
tap 540 400
wait 0.3s
tap 540 400
wait 0.3s
tap 540 400
wait 0.3s
tap 540 400
wait 0.3s
tap 540 400
wait 0.3s
tap 540 400
wait 0.3s
tap 540 400
wait 0.3s
tap 540 400
wait 0.3s
tap 540 400
wait 0.3s
tap 540 400
wait 0.3s
tap 540 400
wait 0.3s
tap 540 400
wait 0.3s
tap 540 400
wait 0.3s
tap 540 400
wait 0.3s
tap 540 400
wait 0.3s
tap 540 400
wait 0.3s
wait until state FAIRY_MAGIC timeout 3s
wait until state PLANE_SEARCH timeout 5s
walk 0 1.4 -1.6 1s look 0 0 0
wait until hint PLANEDETECTED timeout 10s
)";

constexpr std::string_view kToHowToPlay = R"(tap center
wait until state VELKIN_SUMMON timeout 5s
wait until timeline Sleep timeout 5s
wait 2s
tap object "AR_World(Clone)/ElvarnCharacter/Charelvarn/Model/Elvarn/root/hips/spine/chest/neck/head/Head"
wait until state VELKIN_MOTION_SELECT timeout 20s
wait 1s
)";

constexpr std::string_view kToMotionMenu = R"(tap "HUD/HowToPlayFirstPopup/Popup/CloseButton"
wait until no popup timeout 2s
walk 0 1.5 -2.4 1s look 0 1.0 0
wait 1.2s
)";

constexpr std::string_view kToMagic = R"(tap object "AR_World(Clone)/ElvarnCharacter/Charelvarn/Model/Elvarn/root/hips/spine/chest/shoulder.R/upper_arm.R/forearm.R/hand.R/Hand"
wait until timeline Magic timeout 5s
)";

}  // namespace

const std::vector<SteadyState>& SteadyStates() {
  static const std::vector<SteadyState> states = [] {
    static const std::string plane(kToPlaneSearch);
    static const std::string popup = plane + std::string(kToHowToPlay);
    static const std::string menu = popup + std::string(kToMotionMenu);
    static const std::string magic = menu + std::string(kToMagic);
    return std::vector<SteadyState>{
        {"plane_search", plane}, {"popup_open", popup}, {"motion_menu", menu}, {"motion_playing", magic}};
  }();
  return states;
}

void PrintTo(const SteadyState& state, std::ostream* out) { *out << state.name; }

std::unique_ptr<SteadyStateRun> SteadyStateRun::Start(const SteadyState& state, const std::string& dataFolder,
                                                      std::string* error,
                                                      const std::function<void(SimOptions&)>& adjust) {
  std::vector<ScriptError> errors;
  const Script script = ParseScript(std::string(state.script), std::string(state.name), errors);
  if (!errors.empty()) {
    *error = errors[0].ToString();
    return nullptr;
  }
  SimOptions options;
  options.device = DeviceProfile::For(engine::RuntimePlatform::Android, dataFolder);
  options.fresh = true;
  options.logEnabled = false;
  if (adjust) adjust(options);
  std::unique_ptr<SteadyStateRun> run(new SteadyStateRun());
  run->session_ = RunSession::Start(options, run->trace_, error);
  if (!run->session_) return nullptr;
  const RunResult result = run->session_->Runner().Run(script);
  if (!result.ok) {
    *error = result.failure;
    return nullptr;
  }
  return run;
}

SteadyStateRun::~SteadyStateRun() = default;

void SteadyStateRun::Step() { session_->Host().Step(); }

}  // namespace sim
