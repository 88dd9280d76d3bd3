#pragma once
// The resident assets of one kind by resource path, sorted. Entries dropped are kept aside with
// their key's storage and used again for the next insert, so an asset released and loaded again
// and again (a timeline, a voice) costs the cache no allocation once it has seen the longest path.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

template <class V>
class ResourceCache {
 public:
  using Map = std::map<std::string, V, std::less<>>;

  const V* Find(std::string_view path) const {
    auto it = map_.find(path);
    return it == map_.end() ? nullptr : &it->second;
  }
  bool Contains(std::string_view path) const { return map_.find(path) != map_.end(); }

  void Insert(std::string_view path, V value) {
    if (spare_.empty()) {
      // Room for any usual path: a key kept aside takes the next path without growing.
      std::string key;
      key.reserve(std::max(path.size(), kKeyRoom));
      key.assign(path);
      map_.emplace(std::move(key), std::move(value));
      return;
    }
    auto spare = spare_.end() - 1;
    for (auto it = spare_.begin(); it != spare_.end(); ++it)
      if (it->key().capacity() >= path.size()) spare = it;
    typename Map::node_type node = std::move(*spare);
    spare_.erase(spare);
    node.key().assign(path);
    node.mapped() = std::move(value);
    if (auto result = map_.insert(std::move(node)); !result.inserted) Keep(std::move(result.node));
  }

  bool Erase(std::string_view path) {
    auto it = map_.find(path);
    if (it == map_.end()) return false;
    Keep(map_.extract(it));
    return true;
  }

  template <class Pred>
  size_t EraseIf(Pred pred) {
    size_t erased = 0;
    for (auto it = map_.begin(); it != map_.end();) {
      auto next = std::next(it);
      if (pred(*it)) {
        Keep(map_.extract(it));
        ++erased;
      }
      it = next;
    }
    return erased;
  }

  const Map& Entries() const { return map_; }

 private:
  void Keep(typename Map::node_type node) {
    node.mapped() = V();  // the asset goes; the key's storage stays
    if (spare_.size() < kSpare) spare_.push_back(std::move(node));
  }

  static constexpr size_t kSpare = 8;
  static constexpr size_t kKeyRoom = 64;
  Map map_;
  std::vector<typename Map::node_type> spare_ = [] {
    std::vector<typename Map::node_type> v;
    v.reserve(kSpare);
    return v;
  }();
};

}  // namespace engine
