#pragma once
// iOS: turns the environment probes the AR service reports into reflection probes of the scene (one
// object named "Probe" per probe anchor), so shiny surfaces of the world reflect the real room. On
// other platforms it stays inert.
#include <map>
#include <optional>
#include <string>

#include "platform/ar/ar_connection.h"
#include "platform/object/component.h"

namespace engine::ar {
struct EnvironmentProbe;
}

namespace Ravo::manager {

class EnvironmentTextureManager : public engine::Component {
 public:
  void EnvironmentAdded(const engine::ar::EnvironmentProbe& anchor);
  void EnvironmentUpdate(const engine::ar::EnvironmentProbe& anchor);
  void EnvironmentRemoved(const engine::ar::EnvironmentProbe& anchor);
  void UpdateTexture(const engine::ar::EnvironmentProbe& anchor, engine::Object& obj);

  // Probe anchor identifier → the object carrying its reflection probe. Made on iOS only.
  std::optional<std::map<std::string, engine::ObjectHandle>> probeAnchorMap;

 protected:
  void OnFirstFrame() override;
  void OnDestroy() override;

 private:
  engine::ar::ArConnection added_, updated_, removed_;
};

}  // namespace Ravo::manager
