/*
 * Converts values from content files into typed fields, and fields back into JSON text for debug
 * output. A decoder checks the node's type first; on a mismatch it records an error in the
 * DecodeContext and returns false, so the caller can carry on with other fields. Assets are loaded
 * at once through the context, but object and component references are only queued, because their
 * targets may not exist yet. A queued reference keeps the address of its field and of the context,
 * so both must stay in place until the deferred lookups have run.
 */
#include "platform/content/field_codecs.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "platform/audio/audio_clip.h"
#include "platform/object/transform.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"

namespace engine {
namespace {

// Use out only when this returns true: it is already overwritten when the finite test fails.
bool Number(const FieldNode& n, double& out, DecodeContext& ctx) {
  if (!n.IsNumber()) {
    ctx.Error(n, "expected a number");
    return false;
  }
  out = n.AsDouble();
  if (!std::isfinite(out)) {
    ctx.Error(n, "expected a finite number");
    return false;
  }
  return true;
}

// Accepts only nodes of type Int, so a fraction is refused rather than rounded, and leaves out
// untouched on failure.
template <class I>
bool Integer(const FieldNode& n, I& out, DecodeContext& ctx) {
  if (n.GetType() != FieldNode::Type::Int) {
    ctx.Error(n, "expected a whole number");
    return false;
  }
  const std::int64_t v = n.AsInt();
  // The lower bound is compared signed and the upper unsigned, and only for positive values, so a
  // negative number never wraps into a large one. For a 32-bit unsigned, -1 fails the first test
  // and 4294967296 the second.
  if (v < static_cast<std::int64_t>(std::numeric_limits<I>::min()) ||
      (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<I>::max()))) {
    ctx.Error(n, fmt::format("{} is out of range", v));
    return false;
  }
  out = static_cast<I>(v);
  return true;
}

// Needs exactly N elements and stops at the first bad one, with earlier ones already written: [1,
// "x", 3] sets out[0] to 1 and then fails.
template <int N, class V>
bool Vector(const FieldNode& n, V& out, DecodeContext& ctx) {
  if (n.GetType() != FieldNode::Type::Array || n.Size() != N) {
    ctx.Error(n, fmt::format("expected a list of {} numbers", N));
    return false;
  }
  for (int i = 0; i < N; ++i) {
    double d;
    if (!Number(n.At(i), d, ctx)) return false;
    out[i] = static_cast<float>(d);
  }
  return true;
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes whole values without a fraction or exponent, so 2.0 gives "2" and -0.0 gives "0". The
// 1e15 bound keeps the cast within long long. Floats arrive widened to double, so 0.1f shows as
// 0.10000000149011612.
std::string Num(double v) {
  if (std::isfinite(v) && v == std::floor(v) && std::abs(v) < 1e15) return fmt::format("{}", static_cast<long long>(v));
  return fmt::format("{}", v);
}

}  // namespace

bool Decode(const FieldNode& n, bool& out, DecodeContext& ctx) {
  if (n.GetType() != FieldNode::Type::Bool) {
    ctx.Error(n, "expected true or false");
    return false;
  }
  out = n.AsBool();
  return true;
}
bool Decode(const FieldNode& n, int& out, DecodeContext& ctx) { return Integer(n, out, ctx); }
bool Decode(const FieldNode& n, unsigned& out, DecodeContext& ctx) { return Integer(n, out, ctx); }
bool Decode(const FieldNode& n, long long& out, DecodeContext& ctx) { return Integer(n, out, ctx); }
bool Decode(const FieldNode& n, long& out, DecodeContext& ctx) { return Integer(n, out, ctx); }
bool Decode(const FieldNode& n, float& out, DecodeContext& ctx) {
  double d;
  if (!Number(n, d, ctx)) return false;
  out = static_cast<float>(d);
  return true;
}
bool Decode(const FieldNode& n, double& out, DecodeContext& ctx) { return Number(n, out, ctx); }
bool Decode(const FieldNode& n, std::string& out, DecodeContext& ctx) {
  if (n.GetType() != FieldNode::Type::String) {
    ctx.Error(n, "expected text");
    return false;
  }
  out = n.AsString();
  return true;
}
bool Decode(const FieldNode& n, glm::vec2& out, DecodeContext& ctx) { return Vector<2>(n, out, ctx); }
bool Decode(const FieldNode& n, glm::vec3& out, DecodeContext& ctx) { return Vector<3>(n, out, ctx); }
bool Decode(const FieldNode& n, glm::vec4& out, DecodeContext& ctx) { return Vector<4>(n, out, ctx); }
// Decodes into a local first, so the field keeps its old rotation if any of the three angles is
// bad.
bool Decode(const FieldNode& n, glm::quat& out, DecodeContext& ctx) {
  glm::vec3 euler;
  if (!Vector<3>(n, euler, ctx)) return false;
  out = QuatFromEuler(euler);
  return true;
}

// "#RRGGBB", "#RRGGBBAA" or [r, g, b, a] in 0..1.
bool Decode(const FieldNode& n, Color& out, DecodeContext& ctx) {
  if (n.GetType() == FieldNode::Type::Array) {
    glm::vec4 v;
    // Three numbers mean an opaque colour. Any other length goes to Vector<4>, which reports it if
    // it is not four.
    if (n.Size() == 3) {
      glm::vec3 rgb;
      if (!Vector<3>(n, rgb, ctx)) return false;
      out = {rgb.x, rgb.y, rgb.z, 1};
      return true;
    }
    if (!Vector<4>(n, v, ctx)) return false;
    out = Color::From(v);
    return true;
  }
  if (n.GetType() == FieldNode::Type::String) {
    const std::string s = n.AsString();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      // Alpha starts at 1 and stays so when only six digits are given.
      float c[4] = {1, 1, 1, 1};
      bool ok = true;
      // Each step reads the two digits after position i. In "#FF8000" i runs over 0, 2 and 4, and
      // i = 2 reads "80", giving c[1] = 128 / 255, about 0.5. A bad digit only clears ok, so the
      // shared error at the end reports it.
      for (size_t i = 0; i + 1 < s.size(); i += 2) {
        const int hi = Hex(s[i + 1]), lo = Hex(s[i + 2]);
        if (hi < 0 || lo < 0) ok = false;
        c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      if (ok) {
        out = {c[0], c[1], c[2], c[3]};
        return true;
      }
    }
  }
  ctx.Error(n, "expected a colour (\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a])");
  return false;
}

// Null clears the field. Without an asset source the name is accepted unchecked, and out.name is
// already set when the existence test fails.
bool Decode(const FieldNode& n, TemplateRef& out, DecodeContext& ctx) {
  if (n.GetType() == FieldNode::Type::Null) {
    out = {};
    return true;
  }
  if (!Decode(n, out.name, ctx)) return false;
  if (ctx.Assets() && !ctx.Assets()->TemplateExists(out.name)) {
    ctx.Error(n, fmt::format("no template named \"{}\"", out.name));
    return false;
  }
  if (!out.name.empty()) ctx.NoteTemplate(out.name);
  return true;
}

// True here means only that the path was text or null; whether the object exists is settled in the
// deferred callback. Until that succeeds the field keeps its old value.
bool Decode(const FieldNode& n, ObjectHandle& out, DecodeContext& ctx) {
  if (n.GetType() == FieldNode::Type::Null) {
    out = {};
    return true;
  }
  std::string path;
  if (!Decode(n, path, ctx)) return false;
  ObjectHandle* target = &out;
  ctx.Defer(n, [target, path, &ctx](Object&, std::string* error) {
    ObjectHandle h = ctx.FindPath(path);
    if (!h) {
      *error = fmt::format("no object at path \"{}\"", path);
      return false;
    }
    *target = h;
    return true;
  });
  return true;
}

// Null leaves the field as it was, since bind is never called. bind gets the object found at the
// path and returns false if it lacks the wanted component, which becomes the second error below.
void DecodeComponentRef(const FieldNode& n, std::function<bool(Object&)> bind, DecodeContext& ctx) {
  if (n.GetType() == FieldNode::Type::Null) return;
  std::string path;
  if (!Decode(n, path, ctx)) return;
  ctx.Defer(n, [path, bind = std::move(bind), &ctx](Object&, std::string* error) {
    ObjectHandle h = ctx.FindPath(path);
    Object* o = h.Get();
    if (!o) {
      *error = fmt::format("no object at path \"{}\"", path);
      return false;
    }
    if (!bind(*o)) {
      *error = fmt::format("the object at \"{}\" has no component of the field's type", path);
      return false;
    }
    return true;
  });
}

// An entry's index in names is its value, and text must match exactly, case included. With names A
// and B, "B" and 1 both give 1, while 2 falls through to the error that lists the names.
bool DecodeEnum(const FieldNode& n, int& out, const std::string_view* names, size_t count, DecodeContext& ctx) {
  if (n.GetType() == FieldNode::Type::String) {
    const std::string s = n.AsString();
    for (size_t i = 0; i < count; ++i) {
      if (names[i] == s) {
        out = static_cast<int>(i);
        return true;
      }
    }
  } else if (n.GetType() == FieldNode::Type::Int) {
    const std::int64_t v = n.AsInt();
    if (v >= 0 && static_cast<size_t>(v) < count) {
      out = static_cast<int>(v);
      return true;
    }
  }
  std::string list;
  for (size_t i = 0; i < count; ++i) list += (i ? ", " : "") + std::string(names[i]);
  ctx.Error(n, fmt::format("expected one of {} (or its number)", list));
  return false;
}

// Null keeps whatever the field already holds. Without an asset source the path is only checked to
// be text and the field is left alone, yet the result is true. A failed load leaves the field null
// and reports the loader's message. The sprite and audio decoders follow the same steps.
bool Decode(const FieldNode& n, std::shared_ptr<Texture>& out, DecodeContext& ctx) {
  if (n.GetType() == FieldNode::Type::Null) return true;
  std::string path, error;
  if (!Decode(n, path, ctx)) return false;
  if (!ctx.Assets()) return true;
  out = ctx.Assets()->LoadTexture(path, &error);
  if (!out) ctx.Error(n, error);
  return static_cast<bool>(out);
}
bool Decode(const FieldNode& n, std::shared_ptr<Sprite>& out, DecodeContext& ctx) {
  if (n.GetType() == FieldNode::Type::Null) return true;
  std::string path, error;
  if (!Decode(n, path, ctx)) return false;
  if (!ctx.Assets()) return true;
  out = ctx.Assets()->LoadSprite(path, &error);
  if (!out) ctx.Error(n, error);
  return static_cast<bool>(out);
}
bool Decode(const FieldNode& n, std::shared_ptr<AudioClip>& out, DecodeContext& ctx) {
  if (n.GetType() == FieldNode::Type::Null) return true;
  std::string path, error;
  if (!Decode(n, path, ctx)) return false;
  if (!ctx.Assets()) return true;
  out = ctx.Assets()->LoadAudio(path, &error);
  if (!out) ctx.Error(n, error);
  return static_cast<bool>(out);
}

std::string Encode(bool v) { return v ? "true" : "false"; }
std::string Encode(int v) { return std::to_string(v); }
std::string Encode(unsigned v) { return std::to_string(v); }
std::string Encode(long long v) { return std::to_string(v); }
std::string Encode(long v) { return std::to_string(v); }
std::string Encode(float v) { return Num(v); }
std::string Encode(double v) { return Num(v); }
std::string Encode(const std::string& v) {
  std::string out = "\"";
  for (char c : v) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) out += fmt::format("\\u{:04x}", c);
        else out += c;
    }
  }
  return out + "\"";
}
std::string Encode(const glm::vec2& v) { return fmt::format("[{},{}]", Num(v.x), Num(v.y)); }
std::string Encode(const glm::vec3& v) { return fmt::format("[{},{},{}]", Num(v.x), Num(v.y), Num(v.z)); }
std::string Encode(const glm::vec4& v) {
  return fmt::format("[{},{},{},{}]", Num(v.x), Num(v.y), Num(v.z), Num(v.w));
}
// Written as Euler angles, the form the quaternion decoder reads.
std::string Encode(const glm::quat& v) { return Encode(EulerFromQuat(v)); }
std::string Encode(const Color& c) { return Encode(c.Vec()); }
// Null for an empty name mirrors the decoder, which clears the field on null.
std::string Encode(const TemplateRef& v) { return v.name.empty() ? "null" : Encode(v.name); }
std::string Encode(const ObjectHandle& v) {
  Object* o = v.Get();
  return o ? Encode(o->Path()) : "null";
}
std::string Encode(const std::shared_ptr<Texture>& v) { return v ? Encode(v->name) : "null"; }
std::string Encode(const std::shared_ptr<AudioClip>& v) { return v ? Encode(v->name) : "null"; }
std::string Encode(const std::shared_ptr<Sprite>& v) { return v ? Encode(v->name) : "null"; }
// Writes the object's path, "#" and the type name. This is for reading only: DecodeComponentRef
// would take the whole text, "#" included, as an object path.
std::string EncodeComponent(const Component* c) {
  return c ? Encode(c->GetObject().Path() + "#" + std::string(c->TypeName())) : "null";
}

}  // namespace engine
