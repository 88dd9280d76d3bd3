/*
 * Runs the effect manager against real particle systems and checks what pausing, stopping and
 * resuming leave behind. The fixture puts four looping systems into the manager's reference fields
 * and advances ten frames, so tests begin with live particles. They then call the manager and read
 * the systems directly, advancing frames where time has to be seen standing still or moving on.
 */
#include "character/sorvia_timeline_effect_manager.h"

#include <gtest/gtest.h>

#include "platform/render/particle_system.h"
#include "support/engine_fixture.h"

namespace {

using Ravo::manager::SorviaTimelineEffectManager;
using Ravo::manager::TIMELINE_EFFECT;

class TimelineEffects : public testing_support::EngineTest {
 protected:
  TimelineEffects() {
    effects = &Create("Effects")->AddComponent<SorviaTimelineEffectManager>();
    // This order fixes the indices used below: systems[0] is snow, 1 beam, 2 appearance and 3
    // gate.
    engine::Ref<engine::ParticleSystem>* fields[] = {&effects->snowEffect, &effects->beamEffect,
                                                     &effects->appearanceEffect, &effects->gateEffect};
    for (auto* field : fields) {
      auto& ps = Create("Effect", effects->GetObjectHandle())->AddComponent<engine::ParticleSystem>();
      // Looping and a long particle life keep the systems busy through a test, so an empty
      // particle list means it was cleared, not that it ran out.
      ps.looping = true;
      ps.rateOverTime = 30;
      ps.startLifetime = 5;
      *field = engine::Ref<engine::ParticleSystem>(ps);
      systems.push_back(&ps);
    }
    Frames(10);  // every effect running, as a timeline left them
  }
  engine::ParticleSystem& snow() { return *systems[0]; }
  engine::ParticleSystem& beam() { return *systems[1]; }

  SorviaTimelineEffectManager* effects = nullptr;
  std::vector<engine::ParticleSystem*> systems;
};

TEST_F(TimelineEffects, PauseThenResumeGoesOnWhereItFroze) {
  // With false the effects freeze: objects stay active and particles and time are kept. With true,
  // as in the next test, the object is switched off and its particles are cleared.
  effects->PauseAllEffect(false);
  const auto frozen = snow().Particles();
  const float time = snow().Time();
  ASSERT_FALSE(frozen.empty());
  Frames(15);
  for (auto* ps : systems) EXPECT_TRUE(ps->IsPaused() && ps->GetObject().ActiveSelf());
  EXPECT_EQ(snow().Time(), time);
  ASSERT_EQ(snow().Particles().size(), frozen.size());
  EXPECT_EQ(snow().Particles().back().position, frozen.back().position);

  effects->ResumeAllEffect();
  for (auto* ps : systems) EXPECT_TRUE(ps->IsPlaying());
  Frames(1);
  EXPECT_GT(snow().Time(), time);
}

TEST_F(TimelineEffects, StopHidesAtOnceAndOnlyATimelineBringsItBackFromTheStart) {
  effects->PauseEffect(TIMELINE_EFFECT::BEAM, true);
  EXPECT_FALSE(beam().GetObject().ActiveSelf());
  EXPECT_TRUE(beam().Particles().empty());
  EXPECT_EQ(beam().Time(), 0.0f);

  effects->ResumeAllEffect();
  Frames(5);
  EXPECT_FALSE(beam().GetObject().ActiveSelf()) << "resuming does not switch a stopped effect on";
  EXPECT_FALSE(beam().IsPlaying());
  EXPECT_TRUE(snow().IsPlaying()) << "the others are untouched";

  beam().GetObject().SetActive(true);  // what an activation clip does
  EXPECT_TRUE(beam().IsPlaying());
  EXPECT_EQ(beam().Time(), 0.0f);
}

TEST_F(TimelineEffects, PausingWhatIsOffOrUnknownChangesNothing) {
  effects->PauseEffect(TIMELINE_EFFECT::GATE, true);
  // The gate is already off here, so neither a freeze nor a resume may switch it back on.
  effects->PauseEffect(TIMELINE_EFFECT::GATE, false);
  effects->ResumeEffect(TIMELINE_EFFECT::GATE);
  EXPECT_FALSE(systems[3]->GetObject().ActiveSelf());
  EXPECT_TRUE(systems[3]->Particles().empty());

  const auto before = snow().Particles().size();
  // Neither 7 nor -1 stands for an effect, so both calls must return without touching the snow.
  effects->PauseEffect(static_cast<TIMELINE_EFFECT>(7), true);
  effects->ResumeEffect(static_cast<TIMELINE_EFFECT>(-1));
  EXPECT_TRUE(snow().IsPlaying());
  EXPECT_EQ(snow().Particles().size(), before);

  effects->appearanceEffect.Reset();  // an effect the scene does not set
  effects->PauseAllEffect(true);
  // With its reference empty the manager cannot reach this system, which plays on, while the same
  // call still stops the snow.
  EXPECT_TRUE(systems[2]->IsPlaying());
  EXPECT_FALSE(snow().GetObject().ActiveSelf());
}

}  // namespace
