/*
 * Drives a particle system through engine frames of 1/30 s and checks its play, pause and stop
 * states, its clock and its particles. The fixture starts a steady emitter; tests that need an
 * empty system first stop and clear it, then emit, set particles or play again. Lifetimes and
 * durations are counted in frames, so the frame counts below depend on that step.
 */
#include "platform/render/particle_system.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// An effect like the timelines' snow: emits 30 particles a second, each living 2 s, flying at 1 unit/s.
class Particles : public EngineTest {
 protected:
  // Play is called before any frame has run; time and emission advance only as the tests step
  // frames.
  Particles() {
    effect = Create("snow");
    ps = &effect->AddComponent<ParticleSystem>();
    ps->duration = 5;
    ps->rateOverTime = 30;
    ps->startLifetime = 2;
    ps->Play();
  }
  std::vector<glm::vec3> Positions() const {
    std::vector<glm::vec3> out;
    for (const Particle& p : ps->Particles()) out.push_back(p.position);
    return out;
  }

  ObjectHandle effect;
  ParticleSystem* ps;
};

TEST_F(Particles, PauseFreezesParticlesAndTimeAndPlayGoesOnFromThere) {
  // 15 frames of 1/30 s make the 0.5 s expected below.
  Frames(15);  // the first frame starts the component and updates it
  ASSERT_GT(ps->ParticleCount(), 0);
  const float time = ps->Time();
  EXPECT_NEAR(time, 0.5f, 1e-4);
  ps->Pause();
  const auto frozen = Positions();
  Frames(90);
  EXPECT_TRUE(ps->IsPaused());
  EXPECT_FALSE(ps->IsPlaying());
  EXPECT_EQ(Positions(), frozen);  // neither moved nor aged out over 3 s
  EXPECT_EQ(ps->Time(), time);
  ps->Play();
  Frames(3);
  EXPECT_NEAR(ps->Time(), time + 0.1f, 1e-4);
  EXPECT_NE(Positions()[0], frozen[0]);
}

TEST_F(Particles, StopRewindsToTimeZeroAndEmitsNoMore) {
  Frames(31);
  ASSERT_GT(ps->Time(), 0.9f);
  ps->Stop();
  EXPECT_EQ(ps->Time(), 0);
  EXPECT_TRUE(ps->IsStopped());
  const int alive = ps->ParticleCount();
  Frames(3);
  EXPECT_LE(ps->ParticleCount(), alive);  // the living age out; none are born
  EXPECT_EQ(ps->Time(), 0);
  // With the 3 frames above this makes 64 since the stop, about 2.13 s, longer than the 2 s
  // lifetime of even the youngest particle.
  Frames(61);
  EXPECT_EQ(ps->ParticleCount(), 0);
  // Played again, it starts from the beginning.
  ps->Play();
  Frames(1);
  EXPECT_NEAR(ps->Time(), 1 / 30.0f, 1e-5);
}

TEST_F(Particles, StopAndClearReachTheSystemsBelowUnlessToldNot) {
  ParticleSystem& spark = Create("spark", effect)->AddComponent<ParticleSystem>();
  spark.Emit(5);
  ps->Emit(5);
  // The first argument extends the call to child systems; the second also removes living
  // particles, where a plain Stop lets them age out.
  ps->Stop(true, ParticleStop::StopEmittingAndClear);
  EXPECT_TRUE(spark.IsStopped());
  EXPECT_EQ(spark.ParticleCount(), 0);
  EXPECT_EQ(ps->ParticleCount(), 0);
  // With false only this system plays. The plain Pause below does reach the child, even though it
  // was stopped.
  ps->Play(false);
  EXPECT_TRUE(ps->IsPlaying());
  EXPECT_FALSE(spark.IsPlaying());
  ps->Pause();
  EXPECT_TRUE(spark.IsPaused());
}

// What the point cloud does each time it redraws.
TEST_F(Particles, EmitGetSetRoundTripPlacesFrozenPoints) {
  ps->Stop(true, ParticleStop::StopEmittingAndClear);
  const std::vector<glm::vec3> cloud = {{0.1f, 0, 1}, {0.2f, 0, 1}, {0.3f, 0.1f, 1.2f}};
  for (int redraw = 0; redraw < 2; ++redraw) {
    const int n = static_cast<int>(cloud.size());
    ps->Emit(n);
    std::vector<Particle> buffer(n);
    EXPECT_EQ(ps->GetParticles(buffer), n);
    ps->Pause();
    for (int i = 0; i < n; ++i) buffer[i].position = cloud[i];
    // Replaces the whole set: after the second redraw exactly the three cloud points remain,
    // whatever that redraw's Emit added.
    ps->SetParticles(buffer);
    // 90 frames are 3 s, past the 2 s lifetime, so the points survive only because the system is
    // paused.
    Frames(90);
    EXPECT_EQ(Positions(), cloud) << "redraw " << redraw;
  }
}

TEST_F(Particles, EmitAndSetParticlesStopAtMaxParticles) {
  ps->Stop(true, ParticleStop::StopEmittingAndClear);
  ps->maxParticles = 4;
  ps->Emit(10);
  EXPECT_EQ(ps->ParticleCount(), 4);
  std::vector<Particle> many(7);
  ps->SetParticles(many);
  EXPECT_EQ(ps->ParticleCount(), 4);
  std::vector<Particle> two(2);
  // The buffer's size limits the copy: two of the four living particles are returned.
  EXPECT_EQ(ps->GetParticles(two), 2);
}

TEST_F(Particles, AOneShotBurstFinishesByItselfAndPlaysAgainFromTheStart) {
  ps->Stop(true, ParticleStop::StopEmittingAndClear);
  ps->duration = 0.5f;
  ps->rateOverTime = 0;
  ps->burstCount = 8;
  ps->startLifetime = 0.3f;
  ps->Play();
  Frames(1);
  EXPECT_EQ(ps->ParticleCount(), 8);
  EXPECT_TRUE(ps->IsPlaying());
  // 17 frames in all are about 0.57 s, beyond both the 0.5 s duration and the 0.3 s lifetime of
  // the burst.
  Frames(16);  // past the 0.5 s duration, every particle dead
  EXPECT_FALSE(ps->IsPlaying());
  EXPECT_EQ(ps->ParticleCount(), 0);
  ps->Play();
  Frames(1);
  EXPECT_EQ(ps->ParticleCount(), 8);
}

TEST_F(Particles, TurningTheObjectOffStopsAndClearsAndOnAgainRestarts) {
  Frames(10);
  // The effect is immediate: the checks that follow run without a frame in between.
  effect->SetActive(false);
  EXPECT_FALSE(ps->IsPlaying());
  EXPECT_EQ(ps->ParticleCount(), 0);
  EXPECT_EQ(ps->Time(), 0);
  effect->SetActive(true);  // playOnAwake
  EXPECT_TRUE(ps->IsPlaying());
  ps->playOnAwake = false;
  effect->SetActive(false);
  effect->SetActive(true);
  EXPECT_FALSE(ps->IsPlaying());
}

TEST_F(Particles, ARunRepeatsExactlyFromTheSameSeed) {
  Frames(11);
  const auto first = Positions();
  // Clearing matters here, since particles left from the first run would add to the second run's
  // positions.
  ps->Stop(true, ParticleStop::StopEmittingAndClear);
  ps->Play();
  Frames(11);
  // Positions are compared exactly, so the random sequence must restart with Play and both runs
  // must take the same 11 steps.
  EXPECT_EQ(Positions(), first);
}

}  // namespace
