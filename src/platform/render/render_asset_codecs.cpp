/*
 * Turns content nodes into materials and post-processing profiles, and turns those back into short
 * text. Both pointer overloads of Decode go through DecodeAsset, which accepts null, a path handed
 * to the context's RenderAssetSource, or an inline object handed to DecodeMaterialObject or
 * DecodeProfileObject. Those two can also be called directly on a whole document. Problems are
 * recorded in the DecodeContext while decoding goes on, so one run can report several, and the
 * returned bool tells whether the value was good.
 */
#include "platform/render/render_asset_codecs.h"

#include <fmt/format.h>

#include "platform/content/field_codecs.h"
#include "platform/render/material.h"
#include "platform/render/post_process_profile.h"
#include "platform/render/render_asset_source.h"

namespace engine {
namespace {

bool ExpectObject(const FieldNode& n, const char* what, DecodeContext& ctx) {
  if (n.GetType() == FieldNode::Type::Object) return true;
  ctx.Error(n, fmt::format("expected a {} (a resource path or an object)", what));
  return false;
}

// Calls set for each entry that decodes and skips those that fail, so the good values of a partly
// wrong object are still applied although the result is false.
template <class V, class Set>
bool DecodeNamedValues(const FieldNode& n, Set set, DecodeContext& ctx) {
  if (n.GetType() != FieldNode::Type::Object) {
    ctx.Error(n, "expected an object of property names and values");
    return false;
  }
  bool ok = true;
  for (const std::string& key : n.Keys()) {
    V v{};
    if (Decode(n.Member(key), v, ctx))
      set(key, std::move(v));
    else
      ok = false;
  }
  return ok;
}

// The context hands out a general asset source; the cast finds out whether the same object also
// loads render assets. The result is null when it does not, or when there is no source.
RenderAssetSource* SourceOf(DecodeContext& ctx) {
  return dynamic_cast<RenderAssetSource*>(ctx.Assets());
}

// What out holds afterwards depends on the branch. Null clears it, and a path that fails to load
// leaves it null. A path checked without assets, or a node of the wrong type, leaves it untouched.
// An inline object replaces it even when some keys were bad, so callers must look at the result
// and not just at the pointer.
template <class T, class Load, class Inline>
bool DecodeAsset(const FieldNode& n, std::shared_ptr<T>& out, DecodeContext& ctx, const char* what, Load load,
                 Inline decodeInline) {
  if (n.GetType() == FieldNode::Type::Null) {
    out = nullptr;
    return true;
  }
  if (n.GetType() == FieldNode::Type::String) {
    const std::string path = n.AsString();
    if (!ctx.Assets()) return true;  // checked without assets: the path is all there is
    RenderAssetSource* source = SourceOf(ctx);
    if (!source) {
      ctx.Error(
          n, fmt::format("{} \"{}\" cannot be loaded: this content has no render asset source", what, path));
      return false;
    }
    std::string error;
    out = load(*source, path, &error);
    // The loader knows only the path, so its message is attached here to the node that named it.
    if (!out) ctx.Error(n, error);
    return static_cast<bool>(out);
  }
  if (!ExpectObject(n, what, ctx)) return false;
  // Each inline object makes a new asset, so two fields with identical text do not share one.
  auto made = std::make_shared<T>();
  const bool ok = decodeInline(n, *made, ctx);
  out = std::move(made);
  return ok;
}

}  // namespace

// Keys that are absent leave the members of m as they were. The results are joined with &=, which
// does not short-circuit, so a bad "color" does not stop a later "floats" from being decoded and
// reported.
bool DecodeMaterialObject(const FieldNode& n, Material& m, DecodeContext& ctx) {
  if (!ExpectObject(n, "material", ctx)) return false;
  bool ok = true;
  for (const std::string& key : n.Keys()) {
    const FieldNode v = n.Member(key);
    if (key == "name")
      ok &= Decode(v, m.name, ctx);
    else if (key == "shader")
      ok &= Decode(v, m.shader, ctx);
    else if (key == "color")
      ok &= Decode(v, m.color, ctx);
    else if (key == "texture")
      ok &= Decode(v, m.mainTexture, ctx);
    else if (key == "floats")
      ok &= DecodeNamedValues<float>(
          v, [&](const std::string& k, float x) { m.SetFloat(k, x); }, ctx);
    else if (key == "ints")
      ok &= DecodeNamedValues<int>(
          v, [&](const std::string& k, int x) { m.SetInt(k, x); }, ctx);
    else if (key == "colors")
      ok &= DecodeNamedValues<Color>(
          v, [&](const std::string& k, Color x) { m.SetColor(k, x); }, ctx);
    else if (key == "textures")
      ok &= DecodeNamedValues<std::shared_ptr<Texture>>(
          v, [&](const std::string& k, std::shared_ptr<Texture> x) { m.SetTexture(k, std::move(x)); }, ctx);
    else {
      ctx.Error(
          v, fmt::format("unknown material key \"{}\" (expected name, shader, color, texture, floats, ints, "
                         "colors or textures)",
                         key));
      // An unknown key fails the result, but the loop carries on with the remaining keys.
      ok = false;
    }
  }
  return ok;
}

// Works as DecodeMaterialObject does: missing keys keep the profile's defaults or earlier values,
// and each key is tried even after a failure. Values are stored as decoded, with no range check
// here; PostPass clamps the vignette when drawing.
bool DecodeProfileObject(const FieldNode& n, PostProcessProfile& p, DecodeContext& ctx) {
  if (!ExpectObject(n, "post-processing profile", ctx)) return false;
  bool ok = true;
  for (const std::string& key : n.Keys()) {
    const FieldNode v = n.Member(key);
    if (key == "name")
      ok &= Decode(v, p.name, ctx);
    else if (key == "exposure")
      ok &= Decode(v, p.exposure, ctx);
    else if (key == "tint")
      ok &= Decode(v, p.tint, ctx);
    else if (key == "contrast")
      ok &= Decode(v, p.contrast, ctx);
    else if (key == "saturation")
      ok &= Decode(v, p.saturation, ctx);
    else if (key == "vignette")
      ok &= Decode(v, p.vignette, ctx);
    else if (key == "vignetteColor")
      ok &= Decode(v, p.vignetteColor, ctx);
    else {
      ctx.Error(v, fmt::format("unknown post-processing key \"{}\" (expected name, exposure, tint, contrast, "
                               "saturation, vignette or vignetteColor)",
                               key));
      ok = false;
    }
  }
  return ok;
}

bool Decode(const FieldNode& n, std::shared_ptr<Material>& out, DecodeContext& ctx) {
  return DecodeAsset(
      n, out, ctx, "material",
      [](RenderAssetSource& s, const std::string& path, std::string* error) {
        return s.LoadMaterial(path, error);
      },
      DecodeMaterialObject);
}

bool Decode(const FieldNode& n, std::shared_ptr<PostProcessProfile>& out, DecodeContext& ctx) {
  return DecodeAsset(
      n, out, ctx, "post-processing profile",
      [](RenderAssetSource& s, const std::string& path, std::string* error) {
        return s.LoadPostProcessProfile(path, error);
      },
      DecodeProfileObject);
}

// An unnamed material is shown by its shader: an empty name with shader "Velkin/Dissolve" encodes
// the latter. A profile has no such fallback, so an unnamed one encodes its empty name.
std::string Encode(const std::shared_ptr<Material>& v) {
  if (!v) return "null";
  return Encode(v->name.empty() ? v->shader : v->name);
}

std::string Encode(const std::shared_ptr<PostProcessProfile>& v) {
  return v ? Encode(v->name) : "null";
}

}  // namespace engine
