// Timed sequences and delayed calls: waits on both sides of their boundary, ownership.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"

using namespace br;

namespace {

// Runs coroutines owned by a script and reads its log to see how far each one got. start_sequence
// runs a body up to its first wait, and later steps run inside world.frame, so the tests advance
// time by counting frames of 1/60 s. The fixture builds one world with one owner, and
// sequence_count tells whether the world still holds a sequence.
struct Steps : Script {
  std::vector<std::string> log;
  Sequence run(double seconds) {
    log.push_back("begin");
    co_await wait(seconds);
    log.push_back("after wait");
    co_await next_frame();
    log.push_back("end");
  }
  Sequence real(double seconds) {
    co_await wait_realtime(seconds);
    log.push_back("real");
  }
  Sequence self_off() {
    object().set_active(false);
    log.push_back("still runs this step");
    co_await wait(0);
    log.push_back("never");
  }
  // The wait comes first so that the fault arises in a later frame, under the world's handling,
  // and not inside start_sequence.
  Sequence faulty() {
    co_await wait(0);
    std::vector<int> none;
    at(none, 0) = 1;
  }
};

constexpr double kFrame = 1.0 / 60;

class Sequences : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::set_echo(false);
    Log::clear();
    obj = &world.create("Owner");
    steps = &obj->add_component<Steps>();
    // One frame passes before each test begins, so the frame counts below start from an owner that
    // has already been through one.
    world.frame(kFrame);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(kFrame);
  }
  World world;
  Object* obj = nullptr;
  Steps* steps = nullptr;
};

TEST_F(Sequences, StartRunsToTheFirstWaitAndTheWaitEndsAtItsTime) {
  steps->start_sequence("run", steps->run(1.0));
  EXPECT_EQ(steps->log, (std::vector<std::string>{"begin"}));
  // 59 frames make about 0.983 s and the 60th reaches 1.0; rounding in the sum must not push the
  // wait to frame 61. The next_frame step then takes one frame more.
  frames(59);
  EXPECT_EQ(steps->log.size(), 1u) << "one frame before the second";
  frames(1);
  EXPECT_EQ(steps->log.back(), "after wait");
  frames(1);
  EXPECT_EQ(steps->log.back(), "end");
  EXPECT_EQ(world.sequence_count(), 0u);
}

TEST_F(Sequences, ZeroWaitResumesOnTheNextFrame) {
  steps->start_sequence("run", steps->run(0));
  EXPECT_EQ(steps->log.size(), 1u);
  frames(1);
  EXPECT_EQ(steps->log.back(), "after wait");
}

TEST_F(Sequences, TimeScaleZeroHoldsGameWaitsButNotRealWaits) {
  steps->start_sequence("run", steps->run(0.5));
  steps->start_sequence("real", steps->real(0.5));
  world.time().scale = 0;
  // 40 frames are about 0.67 s of real time, past the 0.5 s wait, while game time stands still.
  frames(40);
  EXPECT_EQ(steps->log, (std::vector<std::string>{"begin", "real"}));
  world.time().scale = 1;
  frames(30);
  EXPECT_EQ(steps->log.back(), "after wait");
}

TEST_F(Sequences, DeactivationEndsThemButDisablingTheScriptDoesNot) {
  steps->start_sequence("a", steps->run(0.1));
  steps->set_enabled(false);
  // 0.1 s is six frames and next_frame adds a seventh, so ten are enough for the whole run.
  frames(10);
  EXPECT_EQ(steps->log.back(), "end");
  steps->log.clear();
  steps->start_sequence("b", steps->run(0.1));
  obj->set_active(false);
  EXPECT_EQ(world.sequence_count(), 0u);
  obj->set_active(true);
  frames(20);
  EXPECT_EQ(steps->log, (std::vector<std::string>{"begin"})) << "reactivation does not revive it";
}

TEST_F(Sequences, ASequenceThatDeactivatesItsOwnObjectFinishesThatStepOnly) {
  steps->start_sequence("off", steps->self_off());
  EXPECT_EQ(steps->log, (std::vector<std::string>{"still runs this step"}));
  // Switched on again so that an ended sequence can be told from one merely held back while its
  // object is inactive.
  obj->set_active(true);
  frames(3);
  EXPECT_EQ(steps->log.size(), 1u);
}

TEST_F(Sequences, SeveralRunSideBySide) {
  steps->start_sequence("a", steps->run(0.5));
  steps->start_sequence("b", steps->run(0.25));
  // 0.25 s is 15 frames and 0.5 s is 30, so the checks at frames 16 and 31 each fall one frame
  // after a wait ends.
  frames(16);
  EXPECT_EQ(std::count(steps->log.begin(), steps->log.end(), "after wait"), 1);
  frames(15);
  EXPECT_EQ(std::count(steps->log.begin(), steps->log.end(), "after wait"), 2);
}

TEST_F(Sequences, AFaultEndsOnlyThatSequence) {
  steps->start_sequence("faulty", steps->faulty());
  steps->start_sequence("run", steps->run(0.05));
  // The other sequence needs three frames for 0.05 s and one more to end, so it finishes after its
  // neighbour's fault.
  frames(5);
  EXPECT_TRUE(Log::contains("Steps on 'Owner' in faulty: index 0 outside an array of 0"));
  EXPECT_EQ(steps->log.back(), "end");
  EXPECT_EQ(world.sequence_count(), 0u);
}

TEST_F(Sequences, SceneClearEndsSequencesSafely) {
  steps->start_sequence("run", steps->run(5));
  world.clear_scene_objects();
  // The wait still had 5 s to go, so the count drops through the clear and not because the
  // sequence finished.
  EXPECT_EQ(world.sequence_count(), 0u);
  frames(2);
}

TEST_F(Sequences, DelayedCallsRunAfterTheirDelay) {
  std::vector<std::string> calls;
  steps->invoke("zero", 0, [&] { calls.push_back("zero"); });
  steps->invoke("half", 0.5, [&] { calls.push_back("half"); });
  EXPECT_TRUE(calls.empty()) << "a zero delay waits for the next frame";
  frames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"zero"}));
  // Together with the frame above this makes 29, one short of the 30 frames in 0.5 s.
  frames(28);
  EXPECT_EQ(calls.size(), 1u);
  frames(1);
  EXPECT_EQ(calls.back(), "half");
}

}  // namespace
