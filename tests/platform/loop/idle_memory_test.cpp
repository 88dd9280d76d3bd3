// Giving back the loaded code's pages: they leave the resident set, and what runs again comes back
// unchanged (a renderer made before still draws the same pixels, and a new one compiles its shaders).
#include "platform/loop/idle_memory.h"

#include <gtest/gtest.h>
#include <link.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "platform/render/render_test_support.h"

namespace engine {
namespace {

long RssFileKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("RssFile:")) return std::stol(line.substr(8));
  return -1;
}

// Any byte of a loaded image, the address sanitizer's red zones around constants included.
__attribute__((no_sanitize("address"))) void Touch(std::uintptr_t address) {
  (void)*reinterpret_cast<const volatile char*>(address);
}

// Reads a byte of every page of every read-only segment loaded, as a long run touches them.
size_t TouchLoadedCode() {
  size_t touched = 0;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_LOAD || (ph.p_flags & PF_W) || !(ph.p_flags & PF_R)) continue;
          const std::uintptr_t start = (info->dlpi_addr + ph.p_vaddr + page - 1) & ~(page - 1);
          const std::uintptr_t end = (info->dlpi_addr + ph.p_vaddr + ph.p_filesz) & ~(page - 1);
          for (std::uintptr_t p = start; p < end; p += page) Touch(p);
          if (end > start) *static_cast<size_t*>(data) += end - start;
        }
        return 0;
      },
      &touched);
  return touched;
}

FrameDescription Scene() {
  FrameDescription f = test::OrthoFrame(64, 64);
  f.world.push_back(test::Unlit(MeshKind::Box, glm::mat4(0.5f), {0.2f, 0.6f, 0.9f, 1}));
  f.grade.exposure = 0.5f;
  return f;
}

TEST(IdleMemory, TheCodePagesLeaveAndWhatRunsAgainComesBackUnchanged) {
  VELKIN_REQUIRE_RENDERER(renderer);  // the GL driver and its compiler are loaded
  const Texture before = renderer->Render(Scene());
  ASSERT_GT(TouchLoadedCode(), 50u << 20) << "the driver's compiler alone is larger";
  const long resident = RssFileKb();
  EXPECT_GT(ReleaseIdleMemory(), 50u << 20);
  const long released = RssFileKb();
  EXPECT_LT(released, resident - 30 * 1024) << "resident file pages: " << resident << " KB, then " << released;

  EXPECT_TRUE(test::SamePixels(renderer->Render(Scene()), before));
  std::string why;
  auto fresh = FrameRenderer::Create(&why);  // compiles every shader again
  ASSERT_TRUE(fresh) << why;
  EXPECT_TRUE(test::SamePixels(fresh->Render(Scene()), before));
}

}  // namespace
}  // namespace engine
