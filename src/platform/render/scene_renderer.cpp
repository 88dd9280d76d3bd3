/*
 * Composes one frame description from the scene: it resets the previous contents, then fills the
 * camera, background, world and look from the main camera, and the UI last. The camera's view
 * matrix has to exist before the background and world steps, which both read it. The UI step runs
 * even without a camera. The image and UI lists are members so that their memory carries over
 * between frames.
 */
#include "platform/render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/loop/engine.h"
#include "platform/render/blur_effect.h"
#include "platform/render/camera.h"
#include "platform/render/frame_description.h"
#include "platform/render/post_process_volume.h"
#include "platform/render/render_space.h"
#include "platform/render/scene_ui.h"
#include "platform/render/scene_walk.h"
#include "platform/render/scene_world.h"

namespace engine {
namespace {

void Clear(FrameDescription& f) {
  f.camera = {};
  f.light = {};
  f.background.clear();
  f.world.clear();
  f.joints.clear();  // points: refilled by the world's walk, which keeps their lists
  f.blur = false;
  f.grade = {};
  // ui: refilled in place by the UI walk
}

ColorGrade GradeOf(const PostProcessProfile& p) {
  ColorGrade g;
  g.exposure = p.exposure;
  g.tint = {p.tint.r, p.tint.g, p.tint.b};
  g.contrast = p.contrast;
  g.saturation = p.saturation;
  g.vignette = p.vignette;
  g.vignetteColor = {p.vignetteColor.r, p.vignetteColor.g, p.vignetteColor.b};
  return g;
}

// The walk has no early exit, so once a profile is found the remaining visits return at once and
// the first match stands.
const PostProcessProfile* ActiveProfile(const Engine& engine) {
  const PostProcessProfile* found = nullptr;
  ForEachActiveObject(engine, [&](const Object& o) {
    if (found) return;
    ForEachComponentOf<PostProcessVolume>(o, [&](const PostProcessVolume& v) {
      if (!found && v.Enabled() && v.profile) found = v.profile.get();
    });
  });
  return found;
}

// The camera picture is framed for the phone's lens; scaling x and y in eye space by the ratio of
// the two lenses' tangents makes the scene camera's projection show it as framed.
void AddBackground(CameraBackground& source, CameraImage& image, const glm::mat4& view, float fovDegrees,
                   FrameDescription& out) {
  image.meshes.clear();
  // Preset to the scene's own angle, so a source that leaves it alone gets k = 1 and no rescaling.
  image.verticalFovDegrees = fovDegrees;
  source.CurrentImage(image);
  if (image.verticalFovDegrees <= 0 || image.verticalFovDegrees >= 180) image.verticalFovDegrees = fovDegrees;
  // With a 60 degree scene camera and a 90 degree picture, k = tan 30 / tan 45, about 0.577, which
  // brings the picture's edge to the edge of the view.
  const float k =
      std::tan(glm::radians(fovDegrees) * 0.5f) / std::tan(glm::radians(image.verticalFovDegrees) * 0.5f);
  const glm::mat4 eyeToWorld = glm::inverse(view) * glm::scale(glm::mat4(1.0f), {k, k, 1});
  for (MeshDraw& d : image.meshes) {
    d.model = eyeToWorld * d.model;
    out.background.push_back(std::move(d));
  }
}

}  // namespace

void SceneRenderer::Describe(Engine& engine, FrameDescription& out) {
  Clear(out);
  const ScreenInfo& screen = engine.Screen();
  out.width = screen.width;
  out.height = screen.height;

  const Camera* camera = Camera::Main();
  // Clear leaves the points to the world's walk, which is skipped without a camera, so the last
  // frame's would otherwise remain.
  if (!camera) out.points.clear();
  if (camera) {
    const Transform& t = camera->GetTransform();
    const glm::vec3 position = t.Position();
    const glm::quat rotation = t.Rotation();
    // The inverse of a rigid transform: move by -position first, then undo the rotation. The
    // object's scale is left out on purpose of keeping the view rigid, as RenderSpaceView expects.
    const glm::mat4 worldToCamera =
        glm::mat4_cast(glm::conjugate(rotation)) * glm::translate(glm::mat4(1.0f), -position);
    const float aspect = screen.height > 0 ? static_cast<float>(screen.width) / screen.height : 1.0f;
    const float fov = std::clamp(camera->fieldOfView, 1.0f, 179.0f);
    out.camera.view = RenderSpaceView(worldToCamera);
    // The far plane is held to at least twice the near one, so the depth range cannot collapse:
    // near 0.3 with far 0.1 uses 0.6.
    out.camera.projection = glm::perspective(glm::radians(fov), aspect, camera->nearClip,
                                             std::max(camera->farClip, camera->nearClip * 2));

    if (camera->clearMode == CameraClear::SolidColor) {
      out.camera.clearColor = camera->backgroundColor.Vec();
    } else if (auto* background = engine.Services().Get<CameraBackground>()) {
      AddBackground(*background, image_, out.camera.view, fov, out);
    }

    WorldView view;
    // This matrix is in the renderer's mirrored space, while position and forward below stay in
    // the engine's world space.
    view.view = out.camera.view;
    view.position = position;
    view.forward = rotation * glm::vec3(0, 0, 1);
    view.cullingMask = camera->cullingMask;
    // At distance 1 the view is 2 * tan(fov / 2) units high: 1080 pixels at 60 degrees give about
    // 935 pixels per unit.
    view.pixelsPerUnitAtOneMetre =
        static_cast<float>(screen.height) / (2 * std::tan(glm::radians(fov) * 0.5f));
    DescribeWorld(engine, view, out);

    ForEachComponentOf<BlurEffect>(camera->GetObject(), [&](const BlurEffect& blur) {
      if (blur.Enabled() && blur.strength > 0) out.blur = true;
    });
    if (const PostProcessProfile* profile = ActiveProfile(engine)) out.grade = GradeOf(*profile);
  }

  DescribeUi(engine, out, ui_);
}

}  // namespace engine
