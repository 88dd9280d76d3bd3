#pragma once
// Lists of clips that keep the storage of the clips they drop: a dropped clip moves aside into a
// spare list with its strings' buffers, and the next clip appended is made from it.
#include <algorithm>
#include <utility>
#include <vector>

namespace engine {

// Room for this many clips from the first, so that the lists seldom grow again.
inline constexpr size_t kClipsReserved = 16;

// Room for `n` clips in the list and as many in the spares (which never hold more than the list
// held at its longest), so that neither grows again until a longer list is read.
template <class T>
void MakeRoom(std::vector<T>& list, std::vector<T>& spare, size_t n) {
  if (list.capacity() < n) list.reserve(std::max({n, kClipsReserved, 2 * list.capacity()}));
  if (spare.capacity() < list.capacity()) spare.reserve(list.capacity());
}

// A clip appended to `list`, taken from `spare` when it has one (its old values still in it).
template <class T>
T& AppendKept(std::vector<T>& list, std::vector<T>& spare) {
  MakeRoom(list, spare, list.size() + 1);
  if (spare.empty()) return list.emplace_back();
  list.push_back(std::move(spare.back()));
  spare.pop_back();
  return list.back();
}

// `list` with `n` clips: the ones beyond move aside, missing ones come from the spares.
template <class T>
void ResizeKept(std::vector<T>& list, std::vector<T>& spare, size_t n) {
  MakeRoom(list, spare, n);
  while (list.size() > n) {
    spare.push_back(std::move(list.back()));
    list.pop_back();
  }
  while (list.size() < n) AppendKept(list, spare);
}

}  // namespace engine
