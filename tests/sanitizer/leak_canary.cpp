// Leaks on purpose, in our own code, and must be reported: the sanitizer preset's test
// "sanitizer.leak_is_reported" passes only when the leak checker names this leak, so turning leak
// detection off or suppressing more than the GL driver fails the suite.
#include <cstdio>

namespace {

// Out of line, so the allocation is made and its only pointer dropped here.
[[gnu::noinline]] void LoseABuffer() {
  auto* volatile lost = new int[64];
  lost[0] = 1;
  lost = nullptr;
}

}  // namespace

int main() {
  LoseABuffer();
  std::puts("a buffer of 256 bytes was lost on purpose");
  return 0;
}
