/*
 * Builds engine object trees from JSON scene and template files under one root folder. Build and
 * Instantiate check that the file exists, Load parses it and keeps the result, and BuildNode walks
 * the nodes, calling BuildTemplate wherever a node copies a template. Each file being built gets
 * its own Scope, whose path map fills as objects are made. Reference fields are looked up in that
 * map only after the whole tree stands, so they may name objects that come later in the file.
 */
#include "platform/content/content_library.h"

#include <fmt/format.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/content/json_lines.h"
#include "platform/content/json_parse.h"
#include "platform/log/log.h"
#include "platform/model/model_animator.h"
#include "platform/model/model_builder.h"
#include "platform/object/layers.h"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

// Keeps a name to a single entry inside its folder: "Menu/Main" fails on the slash and ".." on the
// last test. Run it before joining a name to a path.
bool SafeName(std::string_view name) {
  if (name.empty() || name.size() > 200) return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return name != "." && name != "..";
}

// BuildNode reports keys outside this set, so a new node key must be added here too. "joint" is
// read by the parent's children loop, not by the node that carries it.
const std::set<std::string> kNodeKeys = {"name", "tag", "layer", "active", "position", "rotation",
                                         "scale", "template", "components", "children", "model", "joint"};


}  // namespace

// One parsed file, held in documents_. The text stays beside the parsed JSON because JsonLines
// needs it to turn a pointer into a line.
struct ContentLibrary::Document {
  std::string file;
  std::string text;
  Json json;
  // Where each value starts, found only when a problem is reported: a clean build never needs it.
  mutable std::unique_ptr<JsonLines> lines;
  bool ok = false;
};

// State of one file while it is built. Deferred lookups hold references to ctx, so a Scope has to
// outlive its ResolveDeferred call.
struct ContentLibrary::Scope {
  Engine& engine;
  const Document& doc;
  DecodeContext ctx;
  // Objects by path within this file, "." being a template's root. Objects from nested templates
  // and models are added under the path of their holder.
  std::map<std::string, ObjectHandle> paths;
};

ContentLibrary::ContentLibrary(std::filesystem::path root, const ComponentRegistry& registry, AssetSource* assets)
    : root_(std::move(root)), registry_(registry), assets_(assets) {}

// Defined here, where Document is complete, because the unique_ptrs in documents_ need its full
// type to delete it.
ContentLibrary::~ContentLibrary() = default;

std::vector<ContentProblem> ContentLibrary::TakeProblems() { return std::exchange(problems_, {}); }

void ContentLibrary::Report(const Document& doc, const std::string& pointer, std::string message) {
  if (!doc.lines) doc.lines = std::make_unique<JsonLines>(doc.text);
  ContentProblem p{doc.file, doc.lines->LineOf(pointer), pointer, std::move(message)};
  Log::Error("{}", p.ToString());
  problems_.push_back(std::move(p));
}

// A file that fails to parse is cached too, with ok false, so its error is reported once. One that
// cannot be opened is not cached and is tried again on the next call. Nothing drops a cached
// entry, so later edits on disk are not picked up.
const ContentLibrary::Document* ContentLibrary::Load(const std::filesystem::path& file) {
  const std::string key = file.string();
  if (auto it = documents_.find(key); it != documents_.end()) return it->second.get();
  auto doc = std::make_unique<Document>();
  doc->file = key;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    ContentProblem p{key, 0, "", "cannot be read"};
    Log::Error("{}", p.ToString());
    problems_.push_back(std::move(p));
    return nullptr;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  doc->text = ss.str();
  JsonParseError parseError;
  if (ParseJsonText(doc->text, doc->json, parseError)) {
    doc->ok = true;
  } else {
    ContentProblem p{key, parseError.line, "", fmt::format("not valid JSON: {}", parseError.message)};
    Log::Error("{}", p.ToString());
    problems_.push_back(std::move(p));
  }
  auto* raw = doc.get();
  documents_[key] = std::move(doc);
  return raw;
}

bool ContentLibrary::Exists(std::string_view scene) const {
  return SafeName(scene) && std::filesystem::is_regular_file(root_ / "scenes" / (std::string(scene) + ".json"));
}

bool ContentLibrary::TemplateExists(const std::string& name) const {
  return SafeName(name) && std::filesystem::is_regular_file(root_ / "templates" / (name + ".json"));
}

static std::vector<std::string> JsonStems(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  // With an error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> ContentLibrary::SceneNames() const { return JsonStems(root_ / "scenes"); }
std::vector<std::string> ContentLibrary::TemplateNames() const { return JsonStems(root_ / "templates"); }

// Builds one node and everything below it. The handle is empty if the node is not an object or its
// template fails; other problems are reported and the rest is still built. nodePtr must point to a
// Json. path is the node's key in scope.paths, and depth counts nested templates, not nested
// children.
ObjectHandle ContentLibrary::BuildNode(const void* nodePtr, const std::string& pointer, ObjectHandle parent,
                                       Scope& scope, const std::string& path, int depth) {
  const Json& node = *static_cast<const Json*>(nodePtr);
  const Document& doc = scope.doc;
  if (!node.is_object()) {
    Report(doc, pointer, "expected an object node");
    return {};
  }
  for (auto& [key, value] : node.items())
    if (!kNodeKeys.count(key)) Report(doc, pointer + "/" + EscapePointerToken(key), fmt::format("unknown key \"{}\"", key));

  ObjectHandle h;
  if (node.contains("template")) {
    if (!node["template"].is_string()) {
      Report(doc, pointer + "/template", "expected a template name");
      return {};
    }
    const std::string templateName = node["template"].get<std::string>();
    if (!TemplateExists(templateName)) {
      Report(doc, pointer + "/template", fmt::format("no template named \"{}\"", templateName));
      return {};
    }
    // The template is built first and the node's own keys are applied on top, so a name, tag or
    // position given here replaces that of the template's root. Passing the scope lets references
    // in this file reach objects inside the copy.
    h = BuildTemplate(templateName, scope.engine, parent, &scope, path, depth + 1);
    if (!h) {
      Report(doc, pointer + "/template", fmt::format("template \"{}\" could not be built", node["template"].get<std::string>()));
      return {};
    }
  } else {
    h = scope.engine.CreateObject((node.contains("name") && node["name"].is_string() ? node["name"].get<std::string>() : std::string()), parent);
  }
  Object& o = *h.Get();
  if (node.contains("name")) {
    if (!node["name"].is_string() || node["name"].get<std::string>().empty()) Report(doc, pointer + "/name", "expected a non-empty name");
    else o.SetName(node["name"].get<std::string>());
  } else if (!node.contains("template")) {
    Report(doc, pointer, "an object needs a \"name\"");
  }
  if (node.contains("tag")) {
    if (node["tag"].is_string()) o.SetTag(node["tag"].get<std::string>());
    else Report(doc, pointer + "/tag", "expected text");
  }
  if (node.contains("layer")) {
    const Json& l = node["layer"];
    // A value that is neither text nor a whole number, such as 2.5, becomes -1 and fails the range
    // test.
    int layer = l.is_string() ? LayerFromName(l.get<std::string>()) : l.is_number_integer() ? l.get<int>() : -1;
    if (layer < 0 || layer > 31) Report(doc, pointer + "/layer", "expected a layer name (Default, Ignore Raycast, UI, ARWorld, ARVelkin, AnotherWorld) or number 0-31");
    else o.SetLayer(layer);
  }
  DecodeContext& ctx = scope.ctx;
  auto decodeInto = [&](const char* key, auto& value) {
    if (!node.contains(key)) return false;
    return Decode(FieldNode(&node[key], pointer + "/" + key), value, ctx);
  };
  // A failed decode may leave this partly written, so it is used only when decodeInto returns
  // true.
  glm::vec3 v;
  if (decodeInto("position", v)) o.GetTransform().SetLocalPosition(v);
  if (decodeInto("rotation", v)) o.GetTransform().SetLocalEulerAngles(v);
  if (decodeInto("scale", v)) o.GetTransform().SetLocalScale(v);
  bool active = true;
  if (decodeInto("active", active) && !active) o.SetActive(false);

  std::string ownPath = path;
  // A trailing "?" stands for a name not known before the object existed. A nameless copy under
  // "Canvas" arrives as "Canvas/?" and, if its template's root is called "Popup", is filed as
  // "Canvas/Popup".
  if (!ownPath.empty() && ownPath.back() == '?') ownPath = ownPath.substr(0, ownPath.size() - 1) + o.Name();
  if (scope.paths.count(ownPath)) Report(doc, pointer, fmt::format("duplicate object path \"{}\"", ownPath));
  else scope.paths[ownPath] = h;

  if (node.contains("model")) {
    const Json& m = node["model"];
    std::string error;
    std::shared_ptr<const ModelAsset> model;
    if (!m.is_string()) Report(doc, pointer + "/model", "expected a model's resource path (\"MODEL/elvarn\")");
    else if (!ctx.Assets()) Report(doc, pointer + "/model", "models cannot be loaded here");
    else if (!(model = ctx.Assets()->LoadModel(m.get<std::string>(), &error))) Report(doc, pointer + "/model", error);
    if (model) {
      // Under "Hero" a model node "root/hips" is filed as "Hero/root/hips"; under a template's
      // root it stays "root/hips".
      const std::string prefix = ownPath == "." || ownPath.empty() ? "" : ownPath + "/";
      BuildModel(scope.engine, model, o, [&](const std::string& p, Object& made) { scope.paths[prefix + p] = made.Handle(); });
    }
  }

  if (node.contains("components")) {
    const Json& list = node["components"];
    if (!list.is_array()) Report(doc, pointer + "/components", "expected a list of components");
    // size() also counts the members of a JSON object, so is_array is tested again rather than
    // indexing a non-list by number.
    for (size_t i = 0; list.is_array() && i < list.size(); ++i) {
      const std::string cp = fmt::format("{}/components/{}", pointer, i);
      const Json& cn = list[i];
      if (!cn.is_object() || !cn.contains("type") || !cn["type"].is_string()) {
        Report(doc, cp, "a component needs a \"type\"");
        continue;
      }
      const std::string typeName = cn["type"].get<std::string>();
      const ComponentType* type = registry_.Find(typeName);
      if (!type) {
        Report(doc, cp + "/type", fmt::format("unknown component type \"{}\"", typeName));
        continue;
      }
      // Added before its fields are decoded, since the decoders write straight into it and
      // reference fields keep an address inside it until the deferred lookups run.
      Component& c = type->add(o);
      for (auto& [key, value] : cn.items()) {
        if (key == "type") continue;
        const std::string fp = cp + "/" + EscapePointerToken(key);
        if (key == "enabled") {
          if (value.is_boolean()) c.SetEnabled(value.get<bool>());
          else Report(doc, fp, "expected true or false");
          continue;
        }
        const FieldSpec* spec = type->Field(key);
        if (!spec) {
          Report(doc, fp, fmt::format("{} has no field \"{}\"", type->shortName, key));
          continue;
        }
        spec->decode(c, FieldNode(&value, fp), ctx);
      }
    }
  }
  if (node.contains("children")) {
    const Json& children = node["children"];
    if (!children.is_array()) Report(doc, pointer + "/children", "expected a list of objects");
    for (size_t i = 0; children.is_array() && i < children.size(); ++i) {
      const Json& child = children[i];
      std::string childName = child.is_object() && child.contains("name") && child["name"].is_string() ? child["name"].get<std::string>() : std::string();
      // Only a template can supply the missing name; other nameless children keep an empty one and
      // are reported by BuildNode.
      if (childName.empty() && child.is_object() && child.contains("template") && child["template"].is_string())
        childName = "?";  // resolved once the template's root exists
      // A child naming a joint of this object's model rides on that joint.
      ObjectHandle under = h;
      const std::string childPointer = fmt::format("{}/children/{}", pointer, i);
      // Only the parent changes, not the path: "Sword" on a joint of "Hero" is still "Hero/Sword".
      // If the joint is not found, the child is built directly under this object.
      if (child.is_object() && child.contains("joint")) {
        const ModelAnimator* model = o.GetComponent<ModelAnimator>();
        const Json& joint = child["joint"];
        ObjectHandle found = model && joint.is_string() ? model->FindNode(joint.get<std::string>()) : ObjectHandle();
        if (!model) Report(doc, childPointer + "/joint", "\"joint\" needs a parent with a \"model\"");
        else if (!found) Report(doc, childPointer + "/joint", fmt::format("the model has no joint {}", joint.dump()));
        else under = found;
      }
      // depth goes on unchanged, since the children in one file are finite and only templates can
      // recurse without end.
      BuildNode(&child, childPointer, under, scope,
                ownPath == "." || ownPath.empty() ? childName : ownPath + "/" + childName, depth);
    }
  }
  return h;
}

// Builds a template in a Scope of its own and settles its references there, so they can name only
// objects inside the template. outer is null for a copy made by Instantiate; otherwise the copy's
// paths are then handed to the outer file.
ObjectHandle ContentLibrary::BuildTemplate(const std::string& name, Engine& engine, ObjectHandle parent, Scope* outer,
                                           const std::string& outerPath, int depth) {
  // Stops a template that contains itself: each nested copy adds 1, so depth 16 is still built and
  // 17 is refused.
  if (depth > 16) {
    problems_.push_back({name, 0, "", "templates nest too deeply (does one contain itself?)"});
    return {};
  }
  if (!SafeName(name)) {
    problems_.push_back({name, 0, "", "not a valid template name"});
    return {};
  }
  const Document* doc = Load(root_ / "templates" / (name + ".json"));
  if (!doc || !doc->ok) return {};
  if (!doc->json.is_object() || !doc->json.contains("root")) {
    Report(*doc, "", "a template file needs a \"root\" object");
    return {};
  }
  Scope scope{engine, *doc, DecodeContext(doc->file, assets_), {}};
  ObjectHandle root = BuildNode(&doc->json["root"], "/root", parent, scope, ".", depth);
  if (!root) return {};
  scope.ctx.ResolveDeferred(*root.Get(), [&scope](std::string_view p) {
    auto it = scope.paths.find(p.empty() ? "." : std::string(p));
    return it == scope.paths.end() ? ObjectHandle() : it->second;
  });
  // Read after the deferred lookups so that problems they add are reported too.
  for (auto& p : scope.ctx.Problems()) Report(*doc, p.pointer, p.message);
  if (templatesNamed_) templatesNamed_->insert(templatesNamed_->end(), scope.ctx.TemplatesNamed().begin(), scope.ctx.TemplatesNamed().end());
  if (outer) {
    // A nameless copy is known by its template root's name.
    std::string prefix = outerPath;
    if (!prefix.empty() && prefix.back() == '?') prefix = prefix.substr(0, prefix.size() - 1) + root->Name();
    for (auto& [p, h] : scope.paths) {
      // BuildNode files the root itself in the outer scope, so only objects below it are copied:
      // "Panel/Close" in a copy at "Canvas/Menu" becomes "Canvas/Menu/Panel/Close".
      if (p == ".") continue;
      outer->paths[prefix + "/" + p] = h;
    }
  }
  return root;
}

// Returns false only if the scene is missing or its file cannot be read or parsed. Otherwise it
// returns true even with problems, so a caller that cares must look at error as well.
bool ContentLibrary::Build(std::string_view scene, Engine& engine, std::string* error) {
  if (!Exists(scene)) {
    if (error) *error = fmt::format("no scene named \"{}\"", scene);
    return false;
  }
  const Document* doc = Load(root_ / "scenes" / (std::string(scene) + ".json"));
  if (!doc || !doc->ok) {
    if (error) *error = "the scene file could not be read";
    return false;
  }
  // Nested templates report into the same list, so the count covers them: 2 before and 5 after
  // gives "3 problem(s)".
  const size_t before = problems_.size();
  if (!doc->json.is_object() || !doc->json.contains("objects") || !doc->json["objects"].is_array()) {
    Report(*doc, "", "a scene file needs an \"objects\" list");
  } else {
    Scope scope{engine, *doc, DecodeContext(doc->file, assets_), {}};
    const Json& objects = doc->json["objects"];
    std::vector<ObjectHandle> roots;
    for (size_t i = 0; i < objects.size(); ++i) {
      const Json& n = objects[i];
      std::string name = n.is_object() && n.contains("name") && n["name"].is_string() ? n["name"].get<std::string>() : std::string();
      if (name.empty()) name = "?";
      roots.push_back(BuildNode(&n, fmt::format("/objects/{}", i), {}, scope, name, 0));
    }
    ObjectHandle first = roots.empty() ? ObjectHandle() : roots.front();
    if (Object* anchor = first.Get()) {
      scope.ctx.ResolveDeferred(*anchor, [&scope](std::string_view p) {
        // A scene has no "." entry for a single root, so paths are matched as written.
        auto it = scope.paths.find(std::string(p));
        return it == scope.paths.end() ? ObjectHandle() : it->second;
      });
    }
    for (auto& p : scope.ctx.Problems()) Report(*doc, p.pointer, p.message);
    if (templatesNamed_) templatesNamed_->insert(templatesNamed_->end(), scope.ctx.TemplatesNamed().begin(), scope.ctx.TemplatesNamed().end());
  }
  if (problems_.size() > before && error) *error = fmt::format("{} problem(s) in {}", problems_.size() - before, doc->file);
  return true;  // what could be built stands
}

ObjectHandle ContentLibrary::Instantiate(const std::string& name, Engine& engine, ObjectHandle parent,
                                         const glm::vec3* position, const glm::quat* rotation, std::string* error) {
  if (!TemplateExists(name)) {
    if (error) *error = fmt::format("no template named \"{}\"", name);
    return {};
  }
  // Every path from here must reach EndCreationBatch, so do not return early in between. The root
  // is placed while the batch is still open.
  engine.BeginCreationBatch();
  ObjectHandle root = BuildTemplate(name, engine, parent, nullptr, "", 0);
  if (Object* o = root.Get()) {
    if (position) o->GetTransform().SetPosition(*position);
    if (rotation) o->GetTransform().SetRotation(*rotation);
  }
  engine.EndCreationBatch();
  if (!root && error) *error = "the template could not be built";
  return root;
}

}  // namespace engine
