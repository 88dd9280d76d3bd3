#pragma once
// Lists of clips that keep the storage of the clips they drop: a dropped clip moves aside into a
// spare list with its strings' buffers, and the next clip appended is made from it.
#include <utility>
#include <vector>

namespace engine {

// A clip appended to `list`, taken from `spare` when it has one (its old values still in it).
template <class T>
T& AppendKept(std::vector<T>& list, std::vector<T>& spare) {
  if (spare.empty()) return list.emplace_back();
  list.push_back(std::move(spare.back()));
  spare.pop_back();
  return list.back();
}

// `list` with `n` clips: the ones beyond move aside, missing ones come from the spares.
template <class T>
void ResizeKept(std::vector<T>& list, std::vector<T>& spare, size_t n) {
  while (list.size() > n) {
    spare.push_back(std::move(list.back()));
    list.pop_back();
  }
  while (list.size() < n) AppendKept(list, spare);
}

}  // namespace engine
