#pragma once
// Scenes (content/scenes/NAME.json) and templates (content/templates/NAME.json): object trees with
// components and their fields. Builds scenes for the engine's scene loads and copies of templates.
// Every problem is reported with its file, line and JSON pointer; what can be built is built.
//
// An object node:
//   { "name": "Fade", "tag": "Untagged", "layer": "UI", "active": true,
//     "position": [0,0,0], "rotation": [0,0,0] (Euler degrees), "scale": [1,1,1],
//     "template": "OtherTemplate"          (optional: this node is a copy of that template's root)
//     "model": "MODEL/elvarn"              (optional: the model's node tree is built below this object,
//                                           its objects known by their paths, "Model/root/hips")
//     "joint": "hand.R"                    (optional, on a child of a model node: the child is made
//                                           under that joint's object, known by its path as written)
//     "components": [ { "type": "Image", "enabled": true, "<field>": value, ... } ],
//     "children": [ ...nodes ] }
// A scene file: { "objects": [ ...nodes ] }; a template file: { "root": node }.
// Reference fields name objects by path: in a scene from its roots ("Canvas/Fade"), in a template
// from the template's root ("Panel/Close", "." for the root itself).
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/content/component_registry.h"
#include "platform/content/content_problem.h"
#include "platform/loop/engine.h"

namespace engine {

class ContentLibrary : public SceneSource, public TemplateSource {
 public:
  ContentLibrary(std::filesystem::path root, const ComponentRegistry& registry, AssetSource* assets);
  ~ContentLibrary() override;

  bool Exists(std::string_view scene) const override;
  bool Build(std::string_view scene, Engine& engine, std::string* error) override;
  bool TemplateExists(const std::string& name) const override;
  ObjectHandle Instantiate(const std::string& name, Engine& engine, ObjectHandle parent, const glm::vec3* position,
                           const glm::quat* rotation, std::string* error) override;

  std::vector<std::string> SceneNames() const;
  std::vector<std::string> TemplateNames() const;
  const std::filesystem::path& Root() const { return root_; }
  const ComponentRegistry& Registry() const { return registry_; }
  AssetSource* Assets() const { return assets_; }

  // Problems found since the last TakeProblems (every build adds to them).
  std::vector<ContentProblem> TakeProblems();
  // While set, every template that a template field of a built object names is added to `sink`:
  // what a built scene may instantiate while it runs (the content check places them to see the
  // scene whole). Null stops it.
  void CollectTemplatesNamed(std::vector<std::string>* sink) { templatesNamed_ = sink; }

 private:
  struct Document;
  struct Scope;
  const Document* Load(const std::filesystem::path& file);
  ObjectHandle BuildNode(const void* node, const std::string& pointer, ObjectHandle parent, Scope& scope,
                         const std::string& path, int depth);
  ObjectHandle BuildTemplate(const std::string& name, Engine& engine, ObjectHandle parent, Scope* outer,
                             const std::string& outerPath, int depth);
  void Report(const Document& doc, const std::string& pointer, std::string message);

  std::filesystem::path root_;
  const ComponentRegistry& registry_;
  AssetSource* assets_;
  std::map<std::string, std::unique_ptr<Document>> documents_;
  std::vector<ContentProblem> problems_;
  std::vector<std::string>* templatesNamed_ = nullptr;
};

}  // namespace engine
