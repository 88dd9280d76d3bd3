#include "platform/model/model_pose.h"

#include <algorithm>
#include <glm/common.hpp>

#include "platform/model/model_asset.h"

namespace engine {
namespace {

// The key interval holding t: keys[i] <= t < keys[i + 1], and how far into it (0..1).
struct Segment {
  size_t i = 0;
  float u = 0;
  float dt = 0;
  bool single = true;  // before the first key, after the last, or only one key
};

// `hint`: the interval found last time (updated), tried with the next one before a search.
Segment Find(const std::vector<float>& times, float t, std::uint32_t* hint) {
  Segment s;
  if (times.size() < 2 || t <= times.front()) return s;
  if (t >= times.back()) {
    s.i = times.size() - 1;
    return s;
  }
  // Keys ascend, so the interval holding t is the last key <= t with a later key > t: the same
  // interval an upper_bound finds.
  const size_t last = times.size() - 1;
  auto holds = [&](size_t i) { return i < last && times[i] <= t && t < times[i + 1]; };
  if (hint && holds(*hint)) {
    s.i = *hint;
  } else if (hint && holds(*hint + size_t{1})) {
    s.i = *hint + size_t{1};
  } else {
    const auto next = std::upper_bound(times.begin(), times.end(), t);
    s.i = static_cast<size_t>(next - times.begin()) - 1;
  }
  if (hint) *hint = static_cast<std::uint32_t>(s.i);
  s.dt = times[s.i + 1] - times[s.i];
  s.u = s.dt > 0 ? (t - times[s.i]) / s.dt : 0;
  s.single = false;
  return s;
}

// Value c of key k (cubic splines keep in-tangent, value, out-tangent per key).
float Value(const AnimationChannel& ch, size_t k, int c, int part = 1) {
  const size_t n = static_cast<size_t>(ch.components);
  if (ch.interpolation != Interpolation::CubicSpline) return ch.values[k * n + static_cast<size_t>(c)];
  return ch.values[(k * 3 + static_cast<size_t>(part)) * n + static_cast<size_t>(c)];
}

// Up to four components of the channel at t; rotations come out normalised.
void Sample(const AnimationChannel& ch, float t, float* out, std::uint32_t* hint) {
  const Segment s = Find(ch.times, t, hint);
  const int n = std::min(ch.components, 4);
  const bool slerped = ch.path == ChannelPath::Rotation && ch.interpolation == Interpolation::Linear && !s.single;
  for (int c = 0; c < n && !slerped; ++c) {
    if (s.single || ch.interpolation == Interpolation::Step) {
      out[c] = Value(ch, s.i, c);
    } else if (ch.interpolation == Interpolation::Linear) {
      out[c] = glm::mix(Value(ch, s.i, c), Value(ch, s.i + 1, c), s.u);
    } else {
      const float u = s.u, u2 = u * u, u3 = u2 * u;
      out[c] = (2 * u3 - 3 * u2 + 1) * Value(ch, s.i, c) + (u3 - 2 * u2 + u) * s.dt * Value(ch, s.i, c, 2) +
               (-2 * u3 + 3 * u2) * Value(ch, s.i + 1, c) + (u3 - u2) * s.dt * Value(ch, s.i + 1, c, 0);
    }
  }
  if (slerped) {
    // Spherical between the two keys, the short way round.
    glm::quat a(Value(ch, s.i, 3), Value(ch, s.i, 0), Value(ch, s.i, 1), Value(ch, s.i, 2));
    glm::quat b(Value(ch, s.i + 1, 3), Value(ch, s.i + 1, 0), Value(ch, s.i + 1, 1), Value(ch, s.i + 1, 2));
    const glm::quat q = glm::slerp(a, glm::dot(a, b) < 0 ? -b : b, s.u);
    out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
  }
}

glm::quat Blend(const glm::quat& from, glm::quat to, float w) {
  if (w >= 1) return to;
  if (glm::dot(from, to) < 0) to = -to;
  return glm::normalize(glm::quat(glm::mix(from.w, to.w, w), glm::mix(from.x, to.x, w), glm::mix(from.y, to.y, w),
                                  glm::mix(from.z, to.z, w)));
}

// Samples one weights channel value straight into the pose (it may hold more than four shapes).
void SampleWeights(const AnimationChannel& ch, float t, float weight, float* dst, std::uint32_t* hint) {
  const Segment s = Find(ch.times, t, hint);
  for (int c = 0; c < ch.components; ++c) {
    float v;
    if (s.single || ch.interpolation == Interpolation::Step) {
      v = Value(ch, s.i, c);
    } else if (ch.interpolation == Interpolation::Linear) {
      v = glm::mix(Value(ch, s.i, c), Value(ch, s.i + 1, c), s.u);
    } else {
      const float u = s.u, u2 = u * u, u3 = u2 * u;
      v = (2 * u3 - 3 * u2 + 1) * Value(ch, s.i, c) + (u3 - 2 * u2 + u) * s.dt * Value(ch, s.i, c, 2) +
          (-2 * u3 + 3 * u2) * Value(ch, s.i + 1, c) + (u3 - u2) * s.dt * Value(ch, s.i + 1, c, 0);
    }
    dst[c] = glm::mix(dst[c], std::clamp(v, 0.0f, 1.0f), weight);
  }
}

}  // namespace

void ModelPose::Reset(const ModelAsset& model) {
  nodes.resize(model.nodes.size());
  weightOffset.assign(model.nodes.size(), -1);
  weights.clear();
  for (size_t i = 0; i < model.nodes.size(); ++i) {
    const ModelNode& n = model.nodes[i];
    nodes[i] = {n.position, n.rotation, n.scale};
    if (n.mesh < 0) continue;
    const std::vector<float>& defaults = model.meshes[static_cast<size_t>(n.mesh)].defaultWeights;
    if (defaults.empty()) continue;
    weightOffset[i] = static_cast<int>(weights.size());
    weights.insert(weights.end(), defaults.begin(), defaults.end());
  }
}

void SampleClip(const AnimationClip& clip, float time, float weight, ModelPose& pose, ClipCursor* cursor) {
  if (weight <= 0) return;
  weight = std::min(weight, 1.0f);
  time = std::clamp(time, 0.0f, clip.duration);
  if (cursor && cursor->keys.size() != clip.channels.size()) cursor->keys.assign(clip.channels.size(), 0);
  for (size_t chi = 0; chi < clip.channels.size(); ++chi) {
    const AnimationChannel& ch = clip.channels[chi];
    std::uint32_t* hint = cursor ? &cursor->keys[chi] : nullptr;
    if (ch.node < 0 || static_cast<size_t>(ch.node) >= pose.nodes.size()) continue;
    NodePose& node = pose.nodes[static_cast<size_t>(ch.node)];
    if (ch.path == ChannelPath::Weights) {
      const int at = pose.weightOffset[static_cast<size_t>(ch.node)];
      if (at >= 0 && static_cast<size_t>(at + ch.components) <= pose.weights.size())
        SampleWeights(ch, time, weight, &pose.weights[static_cast<size_t>(at)], hint);
      continue;
    }
    float v[4] = {0, 0, 0, 1};
    Sample(ch, time, v, hint);
    switch (ch.path) {
      case ChannelPath::Translation:
        node.position = glm::mix(node.position, glm::vec3(v[0], v[1], v[2]), weight);
        break;
      case ChannelPath::Scale:
        node.scale = glm::mix(node.scale, glm::vec3(v[0], v[1], v[2]), weight);
        break;
      case ChannelPath::Rotation: {
        glm::quat q(v[3], v[0], v[1], v[2]);
        const float len = glm::length(q);
        if (len > 1e-6f) node.rotation = Blend(node.rotation, q / len, weight);
        break;
      }
      case ChannelPath::Weights:
        break;
    }
  }
}

}  // namespace engine
