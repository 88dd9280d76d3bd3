#include "platform/render/frame_renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>

#include "platform/log/log.h"
#include "platform/loop/idle_memory.h"
#include "platform/render/egl_context.h"
#include "platform/render/font_library.h"
#include "platform/render/post_pass.h"
#include "platform/render/render_target.h"
#include "platform/render/texture_cache.h"
#include "platform/render/ui_pass.h"
#include "platform/render/world_pass.h"

namespace engine {
namespace {
constexpr size_t kCompilerPages = 4u << 20;  // of code touched in one frame: shaders compiled
}  // namespace

// Members are destroyed bottom-up: every GL object before the context.
struct FrameRenderer::Impl {
  std::unique_ptr<EglContext> context;
  std::unique_ptr<FontLibrary> fonts;
  std::string textError;
  GLint maxSize = 0;
  std::unique_ptr<TextureCache> textures;
  std::unique_ptr<WorldPass> world;
  std::unique_ptr<PostPass> post;
  std::unique_ptr<UiPass> ui;
  std::unique_ptr<RenderTarget> scene;   // 3D image with depth and stencil
  std::unique_ptr<RenderTarget> halfScene;  // the same at half size, under a blur
  std::unique_ptr<RenderTarget> output;  // graded image and UI after a blur, rows top to bottom
  RenderTarget* last = nullptr;          // the target that holds the last frame
  float scale = 1;

  ~Impl() {
    if (context) context->MakeCurrent();
    output.reset();
    halfScene.reset();
    scene.reset();
    ui.reset();
    post.reset();
    world.reset();
    textures.reset();
  }
};

FrameRenderer::FrameRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FrameRenderer::~FrameRenderer() = default;

std::unique_ptr<FrameRenderer> FrameRenderer::Create(std::string* error) {
  return Create(FrameRendererOptions{}, error);
}

std::unique_ptr<FrameRenderer> FrameRenderer::Create(const FrameRendererOptions& options,
                                                     std::string* error) {
  auto impl = std::make_unique<Impl>();
  impl->context = EglContext::Create(error);
  if (!impl->context) return nullptr;

  FontPaths paths{options.regularFont, options.boldFont};
  if (paths.regular.empty()) paths = LocateCjkFonts(&impl->textError);
  if (!paths.regular.empty()) impl->fonts = FontLibrary::Open(paths, &impl->textError);
  if (!impl->fonts) Log::Error("renderer: texts will not be drawn: {}", impl->textError);

  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &impl->maxSize);
  impl->textures = std::make_unique<TextureCache>();
  impl->world = std::make_unique<WorldPass>();
  impl->post = std::make_unique<PostPass>();
  impl->ui = std::make_unique<UiPass>(impl->fonts.get());
  impl->scene = std::make_unique<RenderTarget>(true);
  impl->halfScene = std::make_unique<RenderTarget>(true);
  impl->output = std::make_unique<RenderTarget>(false);
  std::string why;
  if (!impl->world->Init(&why) || !impl->post->Init(&why) || !impl->ui->Init(&why)) {
    if (error) *error = "renderer set-up failed: " + why;
    return nullptr;
  }
  Log::Debug("renderer: {}", impl->context->Description());
  // Loading the driver and compiling the shaders touched far more of its code than drawing runs.
  ReleaseIdleMemory();
  return std::unique_ptr<FrameRenderer>(new FrameRenderer(std::move(impl)));
}

Texture FrameRenderer::Render(const FrameDescription& frame) {
  Texture out;
  if (!Render(frame, out)) return Texture();
  return out;
}

bool FrameRenderer::Render(const FrameDescription& frame, Texture& out) {
  Impl& r = *impl_;
  if (frame.width <= 0 || frame.height <= 0 || frame.width > r.maxSize || frame.height > r.maxSize) {
    Log::Error("renderer: cannot draw a {} x {} frame (1 .. {} pixels a side)", frame.width, frame.height,
               r.maxSize);
    return false;
  }
  if (!r.context->MakeCurrent()) {
    Log::Error("renderer: the GL context cannot be made current on this thread");
    return false;
  }
  std::string why;
  const int width = std::max(1, static_cast<int>(std::lround(frame.width * r.scale)));
  const int height = std::max(1, static_cast<int>(std::lround(frame.height * r.scale)));
  // When the blur's copy is smaller than half the frame anyway, the world is drawn at half size: a
  // quarter of the fragments, and the one halving it skips is lost under the blur.
  const bool half = frame.blur && std::min(width, height) / 2 >= PostPass::kBlurSide;
  RenderTarget* world = half ? r.halfScene.get() : r.scene.get();
  // Only the targets this frame draws into are kept (a full-size one is some 8 MB): the output
  // after a blur, and the scene at the size the world is drawn at.
  if (!world->Resize(half ? width / 2 : width, half ? height / 2 : height, &why) ||
      (frame.blur && !r.output->Resize(width, height, &why))) {
    Log::Error("renderer: {}", why);
    return false;
  }
  if (!frame.blur) r.output->Release();
  (half ? r.scene : r.halfScene)->Release();
  if (frame.blur) {
    // The blur needs the image first: the world as drawn, then blurred at a reduced size, graded
    // and turned the right way up on its way into the output.
    world->Bind();
    r.world->Draw(frame, *r.textures, ColorGrade{}, false, static_cast<float>(world->width()) / width);
    if (!r.post->Draw(frame, *world, *r.output, &why)) {
      Log::Error("renderer: {}", why);
      return false;
    }
    r.last = r.output.get();
  } else {
    r.scene->Bind();
    // No pass beyond the world: it is drawn graded and upside down (top row first), the camera
    // picture under it in the same pass, and the UI goes straight over it. The world leaves the
    // target opaque (world_pass.cpp), as the capture must be.
    r.world->Draw(frame, *r.textures, frame.grade, true);
    r.last = r.scene.get();
  }
  r.ui->Draw(frame, *r.textures);
  r.textures->Sweep();
  const bool read = ReadBack(out);
  // A frame that met new draw states had the driver compile shaders, which touches much of its
  // compiler's code: given back.
  ReleaseIdleMemoryAfterJump(kCompilerPages);
  return read;
}

bool FrameRenderer::ReadBack(Texture& out) {
  Impl& r = *impl_;
  if (!r.last || !r.context->MakeCurrent()) return false;
  const int w = r.last->width();
  const int h = r.last->height();
  r.last->Bind();
  out.width = w;
  out.height = h;
  out.rgba.resize(static_cast<size_t>(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  ++out.revision;
  if (GLenum e = glGetError(); e != GL_NO_ERROR) {
    Log::Error("renderer: GL error 0x{:04X} while drawing a frame", e);
  }
  return true;
}

void FrameRenderer::ReleaseTargets() {
  Impl& r = *impl_;
  if (!r.context->MakeCurrent()) return;
  r.scene->Release();
  r.halfScene->Release();
  r.output->Release();
  r.last = nullptr;
}

void FrameRenderer::SetScale(float scale) { impl_->scale = std::clamp(scale, 0.05f, 1.0f); }
float FrameRenderer::Scale() const { return impl_->scale; }

glm::vec2 FrameRenderer::MeasureText(const UiDraw& element) {
  if (!impl_->fonts) return glm::vec2(0.0f);
  return impl_->ui->Layout(element).extent;
}

const std::string& FrameRenderer::TextError() const {
  return impl_->textError;
}
const std::string& FrameRenderer::Description() const {
  return impl_->context->Description();
}

}  // namespace engine
