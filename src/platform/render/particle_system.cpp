/*
 * Steps particles once a frame: OnUpdate passes the frame's delta to Simulate, which ages and
 * moves the live ones, drops the dead, then emits the burst and the rate's share through Emit and
 * EmitOne. The playback calls run a small lambda over this system alone or over the whole subtree.
 * What a step emits depends on state_, time_, emitCarry_ and burstDone_, which PlayOne resets
 * along with the generator only when it starts from Stopped, so a restart needs Stop before Play.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "platform/content/fields.h"
#include "platform/loop/engine.h"

namespace engine {

namespace {

// Every system on the object and below it, in the order GetComponentsInChildren gives, without
// gathering them into a list (the point cloud pauses its system on every cloud frame).
template <class F>
void ForEachSystemBelow(Object& o, F& f) {
  for (const auto& c : o.Components())
    if (auto* ps = dynamic_cast<ParticleSystem*>(c.get())) f(*ps);
  // Depth first: an object's own systems come before those of its children. A handle that no
  // longer resolves is skipped.
  for (const ObjectHandle& child : o.GetTransform().Children())
    if (Object* below = child.Get()) ForEachSystemBelow(*below, f);
}

}  // namespace

template <class F>
void ParticleSystem::ForSelfAndChildren(bool withChildren, F f) {
  if (!withChildren) {
    f(*this);
    return;
  }
  // The walk starts at the object, not at this component, so other systems on the same object are
  // reached too.
  ForEachSystemBelow(GetObject(), f);
}

void ParticleSystem::Play(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& ps) { ps.PlayOne(); });
}

void ParticleSystem::PlayOne() {
  // Playing again changes nothing, and a paused system skips the reset below, keeping its time,
  // carry and generator position.
  if (state_ == State::Playing) return;
  if (state_ == State::Stopped) {
    // A fresh start repeats exactly: same seed, burst due, time 0.
    time_ = 0;
    emitCarry_ = 0;
    burstDone_ = false;
    random_.seed(randomSeed);
  }
  state_ = State::Playing;
}

void ParticleSystem::Pause(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& ps) { ps.state_ = State::Paused; });
}

void ParticleSystem::Stop(bool withChildren, ParticleStop behaviour) {
  ForSelfAndChildren(withChildren, [behaviour](ParticleSystem& ps) {
    ps.state_ = State::Stopped;
    ps.time_ = 0;
    ps.emitCarry_ = 0;
    ps.burstDone_ = false;
    if (behaviour == ParticleStop::StopEmittingAndClear) ps.particles_.clear();
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& ps) { ps.particles_.clear(); });
}

void ParticleSystem::EmitOne() {
  if (static_cast<int>(particles_.size()) >= maxParticles) return;
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  // Uniform height plus uniform angle gives directions spread evenly over the sphere. With z = 0.6
  // the circle's radius r is 0.8, so the vector has length 1 before startSpeed scales it.
  const float z = unit(random_) * 2 - 1;
  const float phi = unit(random_) * glm::two_pi<float>();
  const float r = std::sqrt(std::max(0.0f, 1 - z * z));
  Particle p;
  p.position = GetTransform().Position();
  p.velocity = glm::vec3(r * std::cos(phi), r * std::sin(phi), z) * startSpeed;
  p.startLifetime = p.remainingLifetime = startLifetime;
  p.size = startSize;
  p.color = startColor;
  particles_.push_back(p);
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) EmitOne();
}

int ParticleSystem::GetParticles(std::span<Particle> out) const {
  const size_t n = std::min(out.size(), particles_.size());
  std::copy_n(particles_.begin(), n, out.begin());
  return static_cast<int>(n);
}

void ParticleSystem::SetParticles(std::span<const Particle> particles) {
  // A negative maxParticles must become 0 before the cast, or it would turn into a huge unsigned
  // limit.
  const size_t n = std::min(particles.size(), static_cast<size_t>(std::max(0, maxParticles)));
  particles_.assign(particles.begin(), particles.begin() + static_cast<std::ptrdiff_t>(n));
}

void ParticleSystem::SetParticles(std::vector<Particle>&& particles) {
  if (particles.size() > static_cast<size_t>(std::max(0, maxParticles)))
    particles.resize(static_cast<size_t>(std::max(0, maxParticles)));
  particles_ = std::move(particles);
}

void ParticleSystem::SetTime(float seconds) {
  time_ = std::max(0.0f, seconds);
}

bool ParticleSystem::IsEmitting() const {
  return state_ == State::Playing && (looping || time_ < duration);
}

void ParticleSystem::Simulate(float dt) {
  // Written as !(dt > 0) so that a NaN step is refused along with zero and negative ones.
  if (state_ == State::Paused || !(dt > 0)) return;
  // Ageing runs before emission, so particles born in this step keep their full lifetime and birth
  // position until the next one.
  for (Particle& p : particles_) {
    p.remainingLifetime -= dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.remainingLifetime <= 0; });

  if (state_ == State::Playing) {
    if (!burstDone_) {
      Emit(burstCount);
      burstDone_ = true;
    }
    // Judged before time_ advances, so the step that crosses the end still emits for its whole dt.
    const bool inCycle = looping || time_ < duration;
    time_ += dt;
    if (inCycle) {
      // At rate 10 and dt 0.25 the carry reaches 2.5: two are emitted and 0.5 stays, so the next
      // step emits three. Particles refused by the cap are not owed later.
      emitCarry_ += rateOverTime * dt;
      const int n = static_cast<int>(std::floor(emitCarry_));
      emitCarry_ -= static_cast<float>(n);
      Emit(n);
    }
    if (time_ >= duration) {
      if (looping && duration > 0) {
        // With duration 1, a time of 2.25 wraps to 0.25. The next burst comes in the following
        // step, and just once however many cycles were crossed.
        time_ = std::fmod(time_, duration);
        burstDone_ = false;
      } else if (!looping) {
        // Held at the end while the last particles age out, which keeps inCycle false.
        time_ = duration;
      }
    }
    if (!looping && time_ >= duration && particles_.empty()) {
      state_ = State::Stopped;
      time_ = 0;
    }
  }
}

void ParticleSystem::OnCreate() {
  random_.seed(randomSeed);
}

void ParticleSystem::OnEnable() {
  if (!playOnAwake) return;
  particles_.clear();
  // Without this PlayOne would return early or merely resume, and skip the reseeding.
  state_ = State::Stopped;
  PlayOne();
}

void ParticleSystem::OnDisable() {
  state_ = State::Stopped;
  time_ = 0;
  particles_.clear();
}

void ParticleSystem::OnUpdate() {
  Simulate(static_cast<float>(GetEngine().GetTime().DeltaTime()));
}

void ParticleSystem::DescribeFields(Fields<ParticleSystem>& f) {
  f.Add("duration", &ParticleSystem::duration)
      .Add("looping", &ParticleSystem::looping)
      .Add("playOnAwake", &ParticleSystem::playOnAwake)
      .Add("startLifetime", &ParticleSystem::startLifetime)
      .Add("startSpeed", &ParticleSystem::startSpeed)
      .Add("startSize", &ParticleSystem::startSize)
      .Add("startColor", &ParticleSystem::startColor)
      .Add("rateOverTime", &ParticleSystem::rateOverTime)
      .Add("burstCount", &ParticleSystem::burstCount)
      .Add("maxParticles", &ParticleSystem::maxParticles)
      .Add("randomSeed", &ParticleSystem::randomSeed);
}

}  // namespace engine
