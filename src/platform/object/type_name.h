#pragma once
// The qualified C++ name of a type, at compile time ("Ravo::manager::AudioManager").
#include <string_view>

namespace engine {

template <class T>
constexpr std::string_view TypeNameOf() {
  std::string_view p = __PRETTY_FUNCTION__;
  constexpr std::string_view key = "T = ";
  auto start = p.find(key) + key.size();
  auto end = p.find_first_of(";]", start);
  return p.substr(start, end - start);
}

}  // namespace engine
