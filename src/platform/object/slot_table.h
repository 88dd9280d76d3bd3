#pragma once
// A table of owned values addressed by index and generation. Freed slots are reused with a fresh
// generation, so stale ids find nothing.
#include <cstdint>
#include <vector>

namespace engine {

std::uint32_t NextGeneration();

struct SlotId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0 = never valid

  friend bool operator==(const SlotId&, const SlotId&) = default;
};

template <class T>
class SlotTable {
 public:
  SlotId Insert(T* value) {
    std::uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<std::uint32_t>(slots_.size());
      slots_.push_back({});
    }
    slots_[index] = {value, NextGeneration()};
    return {index, slots_[index].generation};
  }

  T* Find(SlotId id) const {
    if (id.generation == 0 || id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    return s.generation == id.generation ? s.value : nullptr;
  }

  void Erase(SlotId id) {
    if (!Find(id)) return;
    slots_[id.index] = {};
    free_.push_back(id.index);
  }

  size_t Capacity() const { return slots_.size(); }

 private:
  struct Slot {
    T* value = nullptr;
    std::uint32_t generation = 0;
  };
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
};

}  // namespace engine
