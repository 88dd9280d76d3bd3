/*
 * Reads a room file's JSON into a Room and collects problems instead of stopping at the first bad
 * field. LoadRoomFile checks the size, reads the bytes and passes them to ParseRoom, which parses
 * the text and walks the top-level fields with one Reader. The Reader's typed getters add a
 * message to the shared error list and return nullopt, and the item readers compare the error
 * count before and after to decide whether to keep an item. Context carries the room being built
 * and the names already used. The room is handed out only when the error list is empty, so a
 * caller gets either a complete room or at least one message.
 */
#include "sim/ar/room_loader.h"

#include "platform/content/json_parse.h"
#include "sim/ar/sim_math.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

namespace sim {
namespace {

using nlohmann::json;

// 16 MiB, 16777216 bytes. A file of exactly this size is still accepted.
constexpr std::uintmax_t kMaxRoomFileBytes = 16u << 20;

// The default case covers the library's three number types: signed, unsigned and floating. The
// returned views refer to string literals, so they stay valid.
std::string_view KindName(const json& value) {
  switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    case json::value_t::discarded: return "nothing";
    default: return "a number";
  }
}

// Extends a JSON Pointer, in which "~" and "/" inside a key must be escaped or they would read as
// path syntax. Key "a/b" under "/planes/0" gives "/planes/0/a~1b". Each character is looked at
// once, so an inserted "~" is not escaped again.
std::string Child(const std::string& pointer, std::string_view key) {
  std::string out = pointer + "/";
  for (char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

// Array elements count from 0: the third plane is "/planes/2".
std::string Child(const std::string& pointer, size_t index) { return fmt::format("{}/{}", pointer, index); }

// Collects every problem of one file; the readers return nullopt after reporting.
class Reader {
 public:
  // The error list belongs to the caller and must outlive the Reader; the file name is copied.
  Reader(std::string_view file, std::vector<std::string>& errors) : file_(file), errors_(errors) {}

  void Error(const std::string& pointer, std::string_view message) {
    // The root's pointer is the empty string, shown as "/" so that the message does not have a
    // blank place. A typical line reads "room.json: /planes/0/height: missing".
    errors_.push_back(fmt::format("{}: {}: {}", file_, pointer.empty() ? "/" : pointer, message));
  }
  // Messages are only ever added, so an unchanged count between two calls means that nothing in
  // between was reported.
  size_t ErrorCount() const { return errors_.size(); }

  // An object whose keys are all in allowed.
  bool Object(const json& value, const std::string& pointer, std::initializer_list<std::string_view> allowed) {
    if (!value.is_object()) {
      Error(pointer, fmt::format("expected an object, found {}", KindName(value)));
      return false;
    }
    for (const auto& [key, item] : value.items()) {
      // An unknown key is reported but does not make the result false, so the caller goes on to
      // read the known fields. A misspelt required key thus yields two messages: "unknown field"
      // for what was written and "missing" for what was expected.
      bool known = false;
      for (std::string_view a : allowed) known = known || a == key;
      if (!known) Error(Child(pointer, key), "unknown field");
    }
    return true;
  }

  // The pointer leads into the JSON tree and is valid as long as that tree is. A key whose value
  // is null counts as present, and the typed getter then complains about "null".
  const json* Field(const json& object, const std::string& pointer, std::string_view key, bool required) {
    auto it = object.find(key);
    if (it == object.end()) {
      if (required) Error(Child(pointer, key), "missing");
      return nullptr;
    }
    return &*it;
  }

  std::optional<float> Float(const json& value, const std::string& pointer) {
    if (!value.is_number()) {
      Error(pointer, fmt::format("expected a number, found {}", KindName(value)));
      return std::nullopt;
    }
    // Range is checked as a double, before narrowing to float. The limit is inclusive on both
    // sides: 1000000 passes, 1000001 does not.
    const double d = value.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 1e6) {
      Error(pointer, "number out of range");
      return std::nullopt;
    }
    return static_cast<float>(d);
  }

  // A number that must be > 0 (positive) or >= 0.
  std::optional<float> Float(const json& value, const std::string& pointer, bool positive) {
    auto f = Float(value, pointer);
    if (!f) return f;
    // Tests the narrowed value, so a tiny number such as 1e-60, which becomes 0 as a float, is
    // refused where a positive one is needed.
    if (positive ? !(*f > 0.0f) : !(*f >= 0.0f)) {
      Error(pointer, positive ? "must be greater than 0" : "must not be negative");
      return std::nullopt;
    }
    return f;
  }

  std::optional<int> Int(const json& value, const std::string& pointer, int minimum, int maximum) {
    // Goes by how the number is written: 2.0 is stored as floating point and is refused although
    // its value is whole.
    if (!value.is_number_integer()) {
      Error(pointer, fmt::format("expected a whole number, found {}", value.is_number() ? "a fraction" : KindName(value)));
      return std::nullopt;
    }
    // Positive numbers arrive unsigned; anything beyond int64 is out of range anyway.
    std::int64_t v = 0;
    bool inRange = true;
    if (value.is_number_unsigned()) {
      const std::uint64_t u = value.get<std::uint64_t>();
      // Converting an unsigned value above the int64 maximum would turn it negative. Such a value
      // is marked out of range here, and the 0 put in v cannot pass as a valid answer because
      // inRange stays false.
      inRange = u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
      v = inRange ? static_cast<std::int64_t>(u) : 0;
    } else {
      v = value.get<std::int64_t>();
    }
    inRange = inRange && v >= minimum && v <= maximum;
    if (!inRange) {
      Error(pointer, fmt::format("must be between {} and {}", minimum, maximum));
      return std::nullopt;
    }
    // Cannot overflow, since v lies between two ints by now.
    return static_cast<int>(v);
  }

  std::optional<bool> Bool(const json& value, const std::string& pointer) {
    if (!value.is_boolean()) {
      Error(pointer, fmt::format("expected true or false, found {}", KindName(value)));
      return std::nullopt;
    }
    return value.get<bool>();
  }

  std::optional<std::string> String(const json& value, const std::string& pointer, bool nonEmpty) {
    if (!value.is_string()) {
      Error(pointer, fmt::format("expected a string, found {}", KindName(value)));
      return std::nullopt;
    }
    std::string s = value.get<std::string>();
    if (nonEmpty && s.empty()) {
      Error(pointer, "must not be empty");
      return std::nullopt;
    }
    return s;
  }

  // Reads all N components even after a bad one, so [1, "x", null] gives two messages, at index 1
  // and at index 2. A wrong length gives a single message for the whole array.
  template <int N>
  std::optional<glm::vec<N, float>> Vector(const json& value, const std::string& pointer) {
    if (!value.is_array() || value.size() != N) {
      Error(pointer, fmt::format("expected an array of {} numbers", N));
      return std::nullopt;
    }
    glm::vec<N, float> out(0.0f);
    bool ok = true;
    for (int i = 0; i < N; ++i) {
      auto f = Float(value[static_cast<size_t>(i)], Child(pointer, static_cast<size_t>(i)));
      if (f) out[i] = *f;
      ok = ok && f.has_value();
    }
    if (!ok) return std::nullopt;
    return out;
  }

  std::optional<glm::vec3> Color(const json& value, const std::string& pointer) {
    auto s = String(value, pointer, false);
    if (!s) return std::nullopt;
    const bool shortForm = s->size() == 4;
    // Length, leading "#" and digits are all checked here, which is why the conversion below
    // cannot meet a character it would throw on.
    if ((s->size() != 7 && !shortForm) || (*s)[0] != '#' ||
        s->find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
      Error(pointer, "expected a colour \"#rrggbb\" or \"#rgb\"");
      return std::nullopt;
    }
    auto digit = [&](size_t i) { return std::stoi(s->substr(i, 1), nullptr, 16); };
    glm::vec3 c;
    for (int i = 0; i < 3; ++i) {
      // Times 17 doubles a hex digit, so both forms agree: "#f80" gives 15*17, 8*17, 0 and
      // "#ff8800" gives 15*16+15, 8*16+8, 0, in both cases 255, 136, 0.
      const int v = shortForm ? digit(1 + i) * 17 : digit(1 + 2 * i) * 16 + digit(2 + 2 * i);
      c[i] = static_cast<float>(v) / 255.0f;
    }
    return c;
  }

 private:
  std::string file_;
  std::vector<std::string>& errors_;
};

// Two segments cross when each has its ends strictly on opposite sides of the other's line. For
// (0,0)-(2,2) against (0,2)-(2,0) the values are -4, 4, 4, -4, so they cross. A zero means that an
// end lies on the other line; touching and overlapping segments therefore do not count.
bool SegmentsCross(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d) {
  auto cross = [](glm::vec2 o, glm::vec2 p, glm::vec2 q) {
    return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
  };
  const float d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
}

bool SelfIntersects(const std::vector<glm::vec2>& poly) {
  const size_t n = poly.size();
  for (size_t i = 0; i < n; ++i) {
    // Starts two edges on, because neighbouring edges share a corner. A triangle has only
    // neighbouring edges and always passes. The work grows with the square of the number of
    // points.
    for (size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
      if (SegmentsCross(poly[i], poly[(i + 1) % n], poly[j], poly[(j + 1) % n])) return true;
    }
  }
  return false;
}

// What is being built, and the names already taken (the services key on them).
struct Context {
  Room room;
  // Kept for the whole file, so a repeat is found however far apart the two items are. Planes and
  // probes have separate sets and may share an id.
  std::set<std::string> planeIds, pictureNames, probeIds;
  std::set<int> databaseIndices;
};

// Reports a second use of a name at the place of that use.
template <class T>
void Unique(Reader& r, std::set<T>& seen, const T& value, const std::string& pointer) {
  // The name stays in the set even if its item is later rejected, so a repeat of it is still
  // reported. String callers add the quotes themselves: the message reads "desk" in quotes but a
  // database index bare.
  if (!seen.insert(value).second) r.Error(pointer, fmt::format("{} is used twice", value));
}

// Position is required; without a rotation the pose keeps its default one. Both are read before
// giving up, so a bad position does not hide a bad rotation. Failures are already reported when
// this returns nullopt, and callers add nothing.
std::optional<engine::ar::Pose> ReadPose(Reader& r, const json& object, const std::string& pointer) {
  engine::ar::Pose pose;
  bool ok = true;
  if (const json* v = r.Field(object, pointer, "position", true)) {
    auto p = r.Vector<3>(*v, Child(pointer, "position"));
    if (p) pose.position = *p;
    ok = ok && p.has_value();
  } else {
    ok = false;
  }
  if (const json* v = r.Field(object, pointer, "rotation", false)) {
    auto e = r.Vector<3>(*v, Child(pointer, "rotation"));
    if (e) pose.rotation = EulerDegrees(*e);
    ok = ok && e.has_value();
  }
  if (!ok) return std::nullopt;
  return pose;
}

void ReadPlane(Reader& r, const json& v, const std::string& at, Context& ctx) {
  if (!r.Object(v, at, {"id", "kind", "height", "yaw", "rect", "polygon", "detectSeconds", "featureDensity", "textured", "color"}))
    return;
  // Counted after the key check, so an unknown field alone does not keep the plane out of the
  // list. ParseRoom still withholds the room, because the error list is no longer empty.
  const size_t before = r.ErrorCount();
  RoomPlane plane;
  if (const json* f = r.Field(v, at, "id", true)) {
    if (auto s = r.String(*f, Child(at, "id"), true)) {
      plane.id = *s;
      Unique(r, ctx.planeIds, fmt::format("\"{}\"", *s), Child(at, "id"));
    }
  }
  if (const json* f = r.Field(v, at, "kind", true)) {
    if (auto s = r.String(*f, Child(at, "kind"), true)) {
      if (*s == "floor") plane.kind = RoomPlaneKind::Floor;
      else if (*s == "table") plane.kind = RoomPlaneKind::Table;
      else r.Error(Child(at, "kind"), fmt::format("unknown kind \"{}\" (floor or table)", *s));
    }
  }
  // Any height within the number range is allowed, negative ones too, for a surface below world
  // height 0.
  if (const json* f = r.Field(v, at, "height", true)) {
    if (auto h = r.Float(*f, Child(at, "height"))) plane.height = *h;
  }
  // Must come before the rectangle, whose corners are turned by this yaw.
  if (const json* f = r.Field(v, at, "yaw", false)) {
    if (auto y = r.Float(*f, Child(at, "yaw"))) plane.yawDegrees = *y;
  }
  const json* rect = r.Field(v, at, "rect", false);
  const json* polygon = r.Field(v, at, "polygon", false);
  // True when both are given and also when neither is.
  if ((rect != nullptr) == (polygon != nullptr)) {
    r.Error(at, "needs exactly one of \"rect\" and \"polygon\"");
  } else if (rect) {
    const std::string rp = Child(at, "rect");
    if (r.Object(*rect, rp, {"center", "size"})) {
      std::optional<glm::vec2> centre, size;
      if (const json* f = r.Field(*rect, rp, "center", true)) centre = r.Vector<2>(*f, Child(rp, "center"));
      if (const json* f = r.Field(*rect, rp, "size", true)) {
        size = r.Vector<2>(*f, Child(rp, "size"));
        if (size && !(size->x > 0.0f && size->y > 0.0f)) {
          r.Error(Child(rp, "size"), "both sides must be greater than 0");
          // Without a size no corners are built, so the bad rectangle causes just this one
          // message.
          size.reset();
        }
      }
      if (centre && size) {
        // The size runs along the plane's own axes and the corners turn about the rectangle's
        // centre, not the world origin. Centre (1, 2), size (2, 1), yaw 0 gives (0, 1.5), (2,
        // 1.5), (2, 2.5), (0, 2.5), in order around the outline as RoomPlane::polygon requires.
        const glm::quat yaw = EulerDegrees({0.0f, plane.yawDegrees, 0.0f});
        const glm::vec2 h = *size * 0.5f;
        for (glm::vec2 corner : {glm::vec2(-h.x, -h.y), glm::vec2(h.x, -h.y), glm::vec2(h.x, h.y), glm::vec2(-h.x, h.y)}) {
          const glm::vec3 w = yaw * glm::vec3(corner.x, 0.0f, corner.y);
          plane.polygon.push_back(*centre + glm::vec2(w.x, w.z));
        }
      }
    }
  } else {
    // Polygon points are world positions already. Yaw does not move them; it only sets the
    // direction of the plane's local axes.
    const std::string pp = Child(at, "polygon");
    if (!polygon->is_array() || polygon->size() < 3) {
      r.Error(pp, "expected an array of at least 3 points [x, z]");
    } else {
      bool ok = true;
      for (size_t i = 0; i < polygon->size(); ++i) {
        auto p = r.Vector<2>((*polygon)[i], Child(pp, i));
        if (p) plane.polygon.push_back(*p);
        ok = ok && p.has_value();
      }
      // The shape is checked only when every point was readable, since a gap in the outline would
      // lead to misleading follow-on messages. The absolute value admits either winding. A figure
      // of eight with two equal halves adds up to zero and is reported here, before the crossing
      // test.
      if (ok && std::fabs(SignedArea(plane.polygon)) < 1e-4f) {
        r.Error(pp, "encloses no area");
      } else if (ok && SelfIntersects(plane.polygon)) {
        r.Error(pp, "edges cross each other");
      }
    }
  }
  // These two stay optional, so an explicit 0 is kept as an override and differs from a field left
  // out.
  if (const json* f = r.Field(v, at, "detectSeconds", false)) plane.detectSeconds = r.Float(*f, Child(at, "detectSeconds"), false);
  if (const json* f = r.Field(v, at, "featureDensity", false)) plane.featureDensity = r.Float(*f, Child(at, "featureDensity"), false);
  if (const json* f = r.Field(v, at, "textured", false)) {
    if (auto b = r.Bool(*f, Child(at, "textured"))) plane.textured = *b;
  }
  if (const json* f = r.Field(v, at, "color", false)) {
    if (auto c = r.Color(*f, Child(at, "color"))) plane.color = *c;
  }
  // Reached by bad planes as well: each field is checked first, and only a plane that added no
  // message joins the room.
  if (r.ErrorCount() == before) ctx.room.planes.push_back(std::move(plane));
}

void ReadWall(Reader& r, const json& v, const std::string& at, Context& ctx) {
  if (!r.Object(v, at, {"from", "to", "bottom", "height", "featureDensity", "textured", "color", "image"})) return;
  const size_t before = r.ErrorCount();
  RoomWall wall;
  if (const json* f = r.Field(v, at, "from", true)) {
    if (auto p = r.Vector<2>(*f, Child(at, "from"))) wall.from = *p;
  }
  if (const json* f = r.Field(v, at, "to", true)) {
    if (auto p = r.Vector<2>(*f, Child(at, "to"))) wall.to = *p;
  }
  // Compared only when both points were read. Otherwise a missing "from" would leave its default
  // (0, 0) and could match by accident. Walls shorter than 1 mm are refused, as code that divides
  // by a wall's length needs a usable direction.
  if (r.ErrorCount() == before && glm::length(wall.to - wall.from) < 1e-3f) r.Error(Child(at, "to"), "same point as \"from\"");
  if (const json* f = r.Field(v, at, "bottom", false)) {
    if (auto b = r.Float(*f, Child(at, "bottom"))) wall.bottom = *b;
  }
  if (const json* f = r.Field(v, at, "height", true)) {
    // Unlike "bottom", which may be negative, the height must be above 0.
    if (auto h = r.Float(*f, Child(at, "height"), true)) wall.height = *h;
  }
  if (const json* f = r.Field(v, at, "featureDensity", false)) wall.featureDensity = r.Float(*f, Child(at, "featureDensity"), false);
  if (const json* f = r.Field(v, at, "textured", false)) {
    if (auto b = r.Bool(*f, Child(at, "textured"))) wall.textured = *b;
  }
  if (const json* f = r.Field(v, at, "color", false)) {
    if (auto c = r.Color(*f, Child(at, "color"))) wall.color = *c;
  }
  if (const json* f = r.Field(v, at, "image", false)) {
    if (auto s = r.String(*f, Child(at, "image"), true)) wall.image = *s;
  }
  if (r.ErrorCount() == before) ctx.room.walls.push_back(std::move(wall));
}

void ReadPicture(Reader& r, const json& v, const std::string& at, Context& ctx) {
  if (!r.Object(v, at, {"databaseIndex", "name", "width", "height", "position", "rotation", "image"})) return;
  const size_t before = r.ErrorCount();
  RoomPicture picture;
  if (const json* f = r.Field(v, at, "databaseIndex", true)) {
    // Both ends are allowed, 0 and 1048576.
    if (auto i = r.Int(*f, Child(at, "databaseIndex"), 0, 1 << 20)) {
      picture.databaseIndex = *i;
      // Index and name are checked separately: two pictures may share neither.
      Unique(r, ctx.databaseIndices, *i, Child(at, "databaseIndex"));
    }
  }
  if (const json* f = r.Field(v, at, "name", true)) {
    if (auto s = r.String(*f, Child(at, "name"), true)) {
      picture.name = *s;
      Unique(r, ctx.pictureNames, fmt::format("\"{}\"", *s), Child(at, "name"));
    }
  }
  if (const json* f = r.Field(v, at, "width", true)) {
    if (auto w = r.Float(*f, Child(at, "width"), true)) picture.width = *w;
  }
  if (const json* f = r.Field(v, at, "height", true)) {
    if (auto h = r.Float(*f, Child(at, "height"), true)) picture.height = *h;
  }
  if (auto pose = ReadPose(r, v, at)) picture.pose = *pose;
  if (const json* f = r.Field(v, at, "image", false)) {
    if (auto s = r.String(*f, Child(at, "image"), true)) picture.image = *s;
  }
  if (r.ErrorCount() == before) ctx.room.pictures.push_back(std::move(picture));
}

void ReadProbe(Reader& r, const json& v, const std::string& at, Context& ctx) {
  if (!r.Object(v, at, {"id", "position", "rotation", "extent", "color", "faces", "faceSize", "appearSeconds", "updateSeconds"}))
    return;
  const size_t before = r.ErrorCount();
  RoomProbe probe;
  // Mid grey on all six sides for a probe that gives neither "color" nor "faces".
  probe.faceColors.fill(glm::vec3(0.5f));
  if (const json* f = r.Field(v, at, "id", true)) {
    if (auto s = r.String(*f, Child(at, "id"), true)) {
      probe.id = *s;
      Unique(r, ctx.probeIds, fmt::format("\"{}\"", *s), Child(at, "id"));
    }
  }
  if (auto pose = ReadPose(r, v, at)) probe.pose = *pose;
  if (const json* f = r.Field(v, at, "extent", true)) {
    auto e = r.Vector<3>(*f, Child(at, "extent"));
    // A half-valid extent is not stored; one message covers all three sides.
    if (e && !(e->x > 0.0f && e->y > 0.0f && e->z > 0.0f)) r.Error(Child(at, "extent"), "every side must be greater than 0");
    else if (e) probe.extent = *e;
  }
  const json* colour = r.Field(v, at, "color", false);
  const json* faces = r.Field(v, at, "faces", false);
  // Giving both is an error, because one would silently overrule the other. Giving neither is
  // fine.
  if (colour && faces) {
    r.Error(at, "give either \"color\" or \"faces\", not both");
  } else if (colour) {
    if (auto c = r.Color(*colour, Child(at, "color"))) probe.faceColors.fill(*c);
  } else if (faces) {
    const std::string fp = Child(at, "faces");
    if (!faces->is_array() || faces->size() != 6) {
      r.Error(fp, "expected an array of 6 colours (+x, -x, +y, -y, +z, -z)");
    } else {
      // The position in the array picks the side, in the order of RoomProbe::faceColors. A bad
      // colour does not end the loop, so all bad ones are reported together.
      for (size_t i = 0; i < 6; ++i) {
        if (auto c = r.Color((*faces)[i], Child(fp, i))) probe.faceColors[i] = *c;
      }
    }
  }
  if (const json* f = r.Field(v, at, "faceSize", false)) {
    // At least 1, so that a face has a pixel, and at most 256.
    if (auto s = r.Int(*f, Child(at, "faceSize"), 1, 256)) probe.faceSize = *s;
  }
  if (const json* f = r.Field(v, at, "appearSeconds", false)) {
    if (auto s = r.Float(*f, Child(at, "appearSeconds"), false)) probe.appearSeconds = *s;
  }
  if (const json* f = r.Field(v, at, "updateSeconds", false)) {
    if (auto s = r.Float(*f, Child(at, "updateSeconds"), false)) probe.updateSeconds = *s;
  }
  if (r.ErrorCount() == before) ctx.room.probes.push_back(std::move(probe));
}

// Writes straight into the room without counting errors, since a single message anywhere already
// keeps ParseRoom from returning it. The level has no upper bound of its own beyond the general
// number range.
void ReadLight(Reader& r, const json& v, Room& room) {
  if (!r.Object(v, "/light", {"level", "color"})) return;
  if (const json* f = r.Field(v, "/light", "level", false)) {
    if (auto l = r.Float(*f, "/light/level", false)) room.lightLevel = *l;
  }
  if (const json* f = r.Field(v, "/light", "color", false)) {
    if (auto c = r.Color(*f, "/light/color")) room.lightColor = *c;
  }
}

void ReadTrackingLimits(Reader& r, const json& v, const std::string& at, TrackingLimits& out) {
  if (!r.Object(v, at, {"maxSpeed", "maxTurnDegreesPerSecond", "minFeaturePoints"})) return;
  // A field left out leaves the limit as it was. Speed and turn rate must be above 0, while a
  // minimum of 0 feature points is allowed.
  if (const json* f = r.Field(v, at, "maxSpeed", false)) out.maxSpeed = r.Float(*f, Child(at, "maxSpeed"), true);
  if (const json* f = r.Field(v, at, "maxTurnDegreesPerSecond", false))
    out.maxTurnDegreesPerSecond = r.Float(*f, Child(at, "maxTurnDegreesPerSecond"), true);
  if (const json* f = r.Field(v, at, "minFeaturePoints", false))
    out.minFeaturePoints = r.Int(*f, Child(at, "minFeaturePoints"), 0, 100000);
}

// Calls the given reader once per element, in file order, with that element's pointer; the four
// item readers share one signature for this. A missing optional list is simply left empty.
// "Required" asks only for the key, so an empty array passes.
template <class ReadItem>
void ReadList(Reader& r, const json& root, std::string_view key, bool required, ReadItem read, Context& ctx) {
  const json* list = r.Field(root, "", key, required);
  if (!list) return;
  const std::string at = Child("", key);
  if (!list->is_array()) {
    r.Error(at, fmt::format("expected an array, found {}", KindName(*list)));
    return;
  }
  for (size_t i = 0; i < list->size(); ++i) read(r, (*list)[i], Child(at, i), ctx);
}

}  // namespace

RoomLoadResult ParseRoom(std::string_view text, std::string_view fileName) {
  RoomLoadResult result;
  json root;
  // Text that does not parse leaves no tree to walk, so this ends with a single message.
  if (engine::JsonParseError error; !engine::ParseJsonText(text, root, error)) {
    // A syntax error's message names its line; an overflowing number's does not.
    const std::string at = error.message.starts_with("parse error") ? "" : fmt::format(":{}", error.line);
    result.errors.push_back(fmt::format("{}{}: invalid JSON: {}", fileName, at, error.message));
    return result;
  }
  // Writes directly into result.errors, so the check at the end sees everything that the readers
  // reported.
  Reader r(fileName, result.errors);
  if (!r.Object(root, "", {"name", "featurePoints", "light", "tracking", "planes", "walls", "pictures", "environmentProbes"}))
    return result;

  Context ctx;
  Room& room = ctx.room;
  room.sourceFile = std::string(fileName);
  if (const json* f = r.Field(root, "", "name", false)) {
    if (auto s = r.String(*f, "/name", false)) room.name = *s;
  }
  if (const json* fp = r.Field(root, "", "featurePoints", false)) {
    if (r.Object(*fp, "/featurePoints", {"density"})) {
      // "density" is required once "featurePoints" is present; leaving out the whole object keeps
      // the room's default.
      if (const json* f = r.Field(*fp, "/featurePoints", "density", true)) {
        if (auto d = r.Float(*f, "/featurePoints/density", false)) room.featureDensity = *d;
      }
    }
  }
  if (const json* light = r.Field(root, "", "light", false)) ReadLight(r, *light, room);
  if (const json* tracking = r.Field(root, "", "tracking", false)) ReadTrackingLimits(r, *tracking, "/tracking", room.tracking);
  // Only planes are required. The order of these calls is also the order in which messages appear.
  ReadList(r, root, "planes", true, ReadPlane, ctx);
  ReadList(r, root, "walls", false, ReadWall, ctx);
  ReadList(r, root, "pictures", false, ReadPicture, ctx);
  ReadList(r, root, "environmentProbes", false, ReadProbe, ctx);
  // Any message at all, even for one unknown key, leaves result.room unset.
  if (result.errors.empty()) result.room = std::move(room);
  return result;
}

RoomLoadResult LoadRoomFile(const std::filesystem::path& path) {
  RoomLoadResult result;
  const std::string name = path.string();
  std::error_code ec;
  // The overload with an error code does not throw, so a missing file becomes a message. The size
  // is tested before the buffer is allocated, which keeps a huge file from being pulled into
  // memory.
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    result.errors.push_back(fmt::format("{}: cannot read: {}", name, ec.message()));
    return result;
  }
  if (size > kMaxRoomFileBytes) {
    result.errors.push_back(fmt::format("{}: too large for a room file ({} bytes)", name, size));
    return result;
  }
  // Binary, because the buffer is sized in bytes on disk. In text mode Windows would shorten line
  // ends and the read below would fall short.
  std::ifstream in(path, std::ios::binary);
  std::string text(static_cast<size_t>(size), '\0');
  // Also fails when fewer bytes arrive than were measured, for example if the file shrank in
  // between, so a cut-off text is not parsed.
  if (!in || !in.read(text.data(), static_cast<std::streamsize>(text.size()))) {
    result.errors.push_back(fmt::format("{}: cannot read", name));
    return result;
  }
  return ParseRoom(text, name);
}

}  // namespace sim
