// A paused world (the app covered by a full-screen ad): its frames pass real time only and
// run only the stages that go on while paused; everything resumes where it stood.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"

using namespace br;

namespace {

// Compares one world before, during and after a pause. A script counter and two stages, one that
// runs while paused and one that does not, record what each frame called. The test notes their
// counts and both clocks, runs 60 paused frames, then resumes for a single frame and checks what
// moved.
constexpr double kFrame = 1.0 / 60;

struct Counter : Script {
  int updates = 0, resumed = 0;
  void update() override { ++updates; }
  Sequence real_wait() {
    co_await wait_realtime(0.5);
    ++resumed;
  }
};

struct Stage : FrameStage {
  explicit Stage(bool while_paused) : while_paused(while_paused) {}
  int fixed = 0, ends = 0;
  bool while_paused;
  void fixed_update(World&) override { ++fixed; }
  void end_of_frame(World&) override { ++ends; }
  bool runs_while_paused() const override { return while_paused; }
};

TEST(WorldPause, PausedFramesPassRealTimeOnlyAndResumeWhereTheyStood) {
  Log::set_echo(false);
  World world;
  Stage physics(false), services(true);
  world.add_stage(&physics);
  world.add_stage(&services);
  auto& counter = world.create("Counter").add_component<Counter>();
  world.frame(kFrame);
  counter.start_sequence("real_wait", counter.real_wait());
  // Taken after one ordinary frame, so the checks below measure only what the pause changes.
  const int updates = counter.updates, steps = physics.fixed, loads = physics.ends, delivered = services.ends;
  const double game = world.time().time, real = world.time().real_time;

  world.set_paused(true);
  world.input().back_key = true;
  // One second of real time, twice the 0.5 s wait, so the sequence is overdue but must not resume
  // yet.
  for (int i = 0; i < 60; ++i) world.frame(kFrame);
  // Compared exactly because nothing may be added to game time; real time is a sum of 60 steps and
  // needs a tolerance.
  EXPECT_EQ(world.time().time, game) << "no game time";
  EXPECT_NEAR(world.time().real_time, real + 1.0, 1e-4) << "real time passes";
  EXPECT_EQ(counter.updates, updates) << "no script update";
  EXPECT_EQ(counter.resumed, 0) << "no sequence, not even a real-time wait";
  EXPECT_EQ(physics.fixed, steps) << "no physics step";
  EXPECT_EQ(physics.ends, loads) << "no scene load or other end-of-frame stage";
  EXPECT_EQ(services.ends, delivered + 60) << "the outside services still deliver";
  EXPECT_FALSE(world.input().back_key) << "a press under the pause is dropped";

  world.set_paused(false);
  world.frame(kFrame);
  EXPECT_EQ(counter.updates, updates + 1);
  EXPECT_EQ(counter.resumed, 1) << "the real-time wait was due and resumes";
  EXPECT_GT(world.time().time, game);
  // The world was given plain pointers to these locals, which are destroyed before it because they
  // were declared later, so they are taken out first.
  world.remove_stage(&services);
  world.remove_stage(&physics);
}

}  // namespace
