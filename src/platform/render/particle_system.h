#pragma once
// A particle system's state and its simple simulation, advanced in the component update by the
// frame's delta time. Particles live in world space: they are born at the object's world position
// and fly at startSpeed in a direction drawn from the system's own seeded generator, so a run
// repeats exactly.
//
//   playing  time advances, bursts and rate emit, particles age and move
//   paused   everything is frozen where it is: particles, their ages and the playback time
//   stopped  no emission and the playback time is 0; particles still alive age out
//
// Play continues a paused system and starts a stopped one from time 0. A system that does not loop
// stops by itself once its duration has passed and its last particle has died. Emit and
// SetParticles work in every state. Play, Pause, Stop and Clear reach the systems below this one
// unless told otherwise. Turning the object off stops and clears the system; turning it on again
// plays it from the start when playOnAwake is set.
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "platform/object/component.h"
#include "platform/render/particle.h"

namespace engine {

template <class C>
class Fields;

enum class ParticleStop { StopEmitting, StopEmittingAndClear };

class ParticleSystem : public Component {
 public:
  // Authored look and timing.
  float duration = 1;  // seconds of one cycle
  bool looping = false;
  bool playOnAwake = true;
  float startLifetime = 1;
  float startSpeed = 1;
  float startSize = 0.1f;
  Color startColor;
  float rateOverTime = 10;  // particles per second while the cycle runs
  int burstCount = 0;       // particles emitted at the start of each cycle
  int maxParticles = 1000;
  std::uint32_t randomSeed = 1;

  void Play(bool withChildren = true);
  void Pause(bool withChildren = true);
  void Stop(bool withChildren = true, ParticleStop behaviour = ParticleStop::StopEmitting);
  void Clear(bool withChildren = true);

  // Adds count particles now (as far as maxParticles allows), whatever the state.
  void Emit(int count);
  int ParticleCount() const { return static_cast<int>(particles_.size()); }
  // Copies the first particles into `out`; returns how many were copied.
  int GetParticles(std::span<Particle> out) const;
  // Replaces every particle by these (as far as maxParticles allows).
  void SetParticles(std::span<const Particle> particles);
  // The same, taking the array over instead of copying it (for callers that write thousands of
  // particles every frame).
  void SetParticles(std::vector<Particle>&& particles);
  const std::vector<Particle>& Particles() const { return particles_; }
  // The particles to change in place; growing them past maxParticles is the caller's fault.
  std::vector<Particle>& MutableParticles() { return particles_; }

  float Time() const { return time_; }
  void SetTime(float seconds);

  bool IsPlaying() const { return state_ == State::Playing; }
  bool IsPaused() const { return state_ == State::Paused; }
  bool IsStopped() const { return state_ == State::Stopped; }
  bool IsEmitting() const;
  // Playing, or particles still alive.
  bool IsAlive() const { return IsPlaying() || !particles_.empty(); }

  // Advances the system by dt seconds (the update does this once a frame).
  void Simulate(float dt);

  static void DescribeFields(Fields<ParticleSystem>& f);

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

 private:
  enum class State { Stopped, Playing, Paused };
  template <class F>
  void ForSelfAndChildren(bool withChildren, F f);
  void PlayOne();
  void EmitOne();

  State state_ = State::Stopped;
  float time_ = 0;
  float emitCarry_ = 0;     // fractional particles owed by the rate
  bool burstDone_ = false;  // this cycle's burst has been emitted
  std::vector<Particle> particles_;
  std::mt19937 random_;
};

}  // namespace engine
