/*
 * Copies a material, sharing its main texture.
 */
#include "platform/render/material.h"

namespace engine {

std::shared_ptr<Material> Material::Instantiate() const {
  auto copy = std::make_shared<Material>(*this);
  // A copy's copy gets the suffix twice.
  copy->name = name + " (Instance)";
  return copy;
}

}  // namespace engine
