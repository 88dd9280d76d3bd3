/*
 * Steps a test engine frame by frame to check value sampling, throttles, simple operators, timers
 * and the end of subscriptions. Frames(n) advances the engine, and samplers and timers deliver
 * only as it runs, while a Subject calls its subscribers inside OnNext. The tests in seconds count
 * on a step of 1/30 s, so 30 frames make one second.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/loop/streams.h"
#include "support/engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

using Streams = EngineTest;

TEST_F(Streams, SamplerDeliversCurrentValueThenAtMostOneChangePerFrame) {
  int state = 0;
  std::vector<int> seen;
  auto sub = ObserveEveryValueChanged<int>([&] { return state; }).Subscribe([&](int v) { seen.push_back(v); });
  EXPECT_EQ(seen, std::vector<int>{0});  // at subscription

  // The sampler looks once per frame, so the 4 is never seen.
  state = 4;
  state = 2;  // several changes in one frame: the last only
  Frames(1);
  EXPECT_EQ(seen, (std::vector<int>{0, 2}));

  state = 5;
  state = 2;  // changed and restored within the frame: nothing
  Frames(1);
  EXPECT_EQ(seen.size(), 2u);

  state = 2;  // writing the current value: nothing
  Frames(1);
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(Streams, SamplerEndsWithItsOwner) {
  int state = 0;
  std::vector<int> seen;
  ObjectHandle owner = Create("owner");
  auto sub = ObserveEveryValueChanged<int>([&] { return state; }, owner).Subscribe([&](int v) { seen.push_back(v); });
  engine->Destroy(owner);
  Frames(1);
  // By now the owner is destroyed and a frame has passed, so this change must go unseen and only
  // the 0 from subscribing remains.
  state = 3;
  Frames(2);
  EXPECT_EQ(seen, std::vector<int>{0});
}

struct ThrottleCase {
  const char* name;
  int frames;
};

class FrameThrottle : public EngineTest, public ::testing::WithParamInterface<ThrottleCase> {};

TEST_P(FrameThrottle, IgnoresTheNextNFrames) {
  const int n = GetParam().frames;
  Subject<Unit> clicks;
  std::vector<long long> accepted;
  auto sub = Observable<Unit>::FromSubject(clicks).ThrottleFirstFrame(n).Subscribe(
      [&](Unit) { accepted.push_back(engine->GetTime().FrameCount()); });
  // One click per frame for 2n + 3 frames. With n = 20 that is 43 frames, and clicks get through
  // at 1, 22 and 43; the checks look at the first two.
  for (int f = 0; f < 2 * n + 3; ++f) {
    Frames(1);
    clicks.OnNext({});
  }
  ASSERT_GE(accepted.size(), 2u);
  EXPECT_EQ(accepted[0], 1);
  EXPECT_EQ(accepted[1], 1 + n + 1);  // frames 2 .. n+1 ignored
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameThrottle,
                         ::testing::Values(ThrottleCase{"twenty", 20}, ThrottleCase{"thirty", 30},
                                           ThrottleCase{"sixty", 60}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Streams, ThrottleBySecondsReopensExactlyAfterTheWindow) {
  Subject<Unit> clicks;
  std::vector<double> accepted;
  auto sub = Observable<Unit>::FromSubject(clicks).ThrottleFirst(1.0).Subscribe(
      [&](Unit) { accepted.push_back(engine->GetTime().Seconds()); });
  Frames(1);
  const double t = engine->GetTime().Seconds();
  clicks.OnNext({});  // accepted at t
  // 29 steps of 1/30 s stop one frame short of the window's end, and the single frame after them
  // reaches it.
  Frames(29);
  clicks.OnNext({});  // t + 29/30: ignored
  Frames(1);
  clicks.OnNext({});  // t + 1: accepted again
  ASSERT_EQ(accepted.size(), 2u);
  // Both times were read within the same frame and must agree exactly; the later one is allowed a
  // rounding error.
  EXPECT_DOUBLE_EQ(accepted[0], t);
  EXPECT_NEAR(accepted[1], t + 1, 1e-9);
}

// The filter stands before the throttle. The other way round, the 0 would open the window and the
// 1 a frame later would be lost.
TEST_F(Streams, RejectedEventBeforeThrottleDoesNotOpenItsWindow) {
  Subject<int> clicks;
  std::vector<int> accepted;
  auto sub = Observable<int>::FromSubject(clicks)
                 .Where([](int v) { return v > 0; })
                 .ThrottleFirst(1.0)
                 .Subscribe([&](int v) { accepted.push_back(v); });
  Frames(1);
  clicks.OnNext(0);  // filtered out
  Frames(1);
  clicks.OnNext(1);  // still accepted
  EXPECT_EQ(accepted, std::vector<int>{1});
}

TEST_F(Streams, OperatorsFirstSkipSelectPairwise) {
  Subject<int> s;
  std::vector<int> first, skipped, mapped;
  std::vector<std::pair<int, int>> pairs;
  auto src = Observable<int>::FromSubject(s);
  auto a = src.First().Subscribe([&](int v) { first.push_back(v); });
  auto b = src.Skip(2).Subscribe([&](int v) { skipped.push_back(v); });
  auto c = src.Select([](int v) { return v * 10; }).Subscribe([&](int v) { mapped.push_back(v); });
  // Pairwise needs two values before it can deliver, so four values give three pairs.
  auto d = src.Pairwise().Subscribe([&](auto p) { pairs.push_back(p); });
  for (int v : {1, 2, 3, 4}) s.OnNext(v);
  EXPECT_EQ(first, std::vector<int>{1});
  EXPECT_EQ(skipped, (std::vector<int>{3, 4}));
  EXPECT_EQ(mapped, (std::vector<int>{10, 20, 30, 40}));
  EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{1, 2}, {2, 3}, {3, 4}}));
  // Skip, Select and Pairwise are the three still subscribed.
  EXPECT_EQ(s.SubscriberCount(), 3u);  // First let go of its source
}

TEST_F(Streams, TimersFireOnceAfterTheirTime) {
  std::vector<long long> fired;
  Frames(1);
  auto a = Timer(1.0).Subscribe([&](Unit) { fired.push_back(engine->GetTime().FrameCount()); });
  // The negative sign tells the two timers apart in one list. Both start at frame 1: this one
  // fires at 1 + 5 = 6, and the one-second timer at 1 + 30 = 31. Running 40 frames would also show
  // a second firing.
  auto b = TimerFrame(5).Subscribe([&](Unit) { fired.push_back(-engine->GetTime().FrameCount()); });
  Frames(40);
  EXPECT_EQ(fired, (std::vector<long long>{-6, 31}));
}

TEST_F(Streams, ThrowingSubscriberDoesNotStopTheOthers) {
  Subject<int> s;
  int reached = 0;
  // Subscribed first, so its exception is thrown before the other subscriber has had its turn.
  auto a = s.Subscribe([](const int&) { throw std::runtime_error("subscriber failed"); });
  auto b = s.Subscribe([&](const int&) { ++reached; });
  s.OnNext(1);
  EXPECT_EQ(reached, 1);
  EXPECT_TRUE(log.Contains("subscriber failed"));
}

TEST_F(Streams, UnsubscribingAndDestroyingDuringDeliveryIsSafe) {
  // Held by a pointer so that a subscriber can destroy the subject while OnNext is still running.
  auto s = std::make_unique<Subject<int>>();
  std::vector<std::string> calls;
  // Declared before the lambdas, which dispose of them by reference during delivery.
  Subscription a, b, c;
  a = s->Subscribe([&](const int&) {
    calls.push_back("a");
    a.Dispose();  // itself
    b.Dispose();  // a later one: not called
  });
  b = s->Subscribe([&](const int&) { calls.push_back("b"); });
  c = s->Subscribe([&](const int&) {
    calls.push_back("c");
    s.reset();  // the subject itself
  });
  s->OnNext(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
  // `a` already disposed of itself during delivery, so this also checks a second Dispose.
  a.Dispose();
  c.Dispose();  // after the subject is gone: harmless
}

TEST_F(Streams, ComponentOwnedSubscriptionEndsOnDestroyNotOnDisable) {
  Subject<int> s;
  int got = 0;
  ObjectHandle o = Create("o");
  auto& c = o->AddComponent<Component>();
  c.Own(s.Subscribe([&](const int&) { ++got; }));
  // Being inactive must not cut the subscription: the 1 still arrives. Only the destruction below
  // ends it, so the 2 does not.
  o->SetActive(false);
  s.OnNext(1);
  EXPECT_EQ(got, 1);
  engine->Destroy(o);
  Frames(1);
  s.OnNext(2);
  EXPECT_EQ(got, 1);
}

}  // namespace
