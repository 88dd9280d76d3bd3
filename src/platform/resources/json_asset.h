#pragma once
// A JSON document loaded as a resource (timelines, scenarios), with the file it came from so that
// content errors can name it.
#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace engine {

class JsonAsset {
 public:
  JsonAsset(std::string path, std::filesystem::path file, nlohmann::json value);
  ~JsonAsset();
  JsonAsset(const JsonAsset&) = delete;
  JsonAsset& operator=(const JsonAsset&) = delete;

  const std::string& Path() const { return path_; }  // the resource path, e.g. "TIMELINE/Sleep"
  const std::filesystem::path& File() const { return file_; }
  const nlohmann::json& Json() const { return *json_; }

 private:
  std::string path_;
  std::filesystem::path file_;
  std::unique_ptr<nlohmann::json> json_;  // behind a pointer to keep nlohmann/json.hpp out of this header
};

}  // namespace engine
