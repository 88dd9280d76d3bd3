/*
 * Defines the constructor and destructor where nlohmann::json is a complete type, which creating
 * and deleting the document requires.
 */
#include "platform/resources/json_asset.h"

#include <nlohmann/json.hpp>

namespace engine {

JsonAsset::JsonAsset(std::string path, std::filesystem::path file, nlohmann::json value)
    : path_(std::move(path)),
      file_(std::move(file)),
      json_(std::make_unique<nlohmann::json>(std::move(value))) {}

JsonAsset::~JsonAsset() = default;

}  // namespace engine
