#pragma once
#include <memory>
#include <string>

namespace engine {

// An asset, or the reason it could not be loaded (naming the resource path or the file).
template <class T>
struct LoadResult {
  std::shared_ptr<T> asset;
  std::string error;

  explicit operator bool() const { return asset != nullptr; }
};

}  // namespace engine
