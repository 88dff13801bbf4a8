// The objective panel and its typewriter: the instruction per mode and level, the typing
// in game time, and closing the panel holding the bus until the engine is started.
#include <gtest/gtest.h>

#include "engine/physics/rigidbody.h"
#include "engine/core/require.h"
#include "game/level/objective.h"
#include "game/level/typewriter.h"
#include "tests/level/level_scene.h"
#include "vehicle/on_screen_buttons.h"
#include "vehicle/vehicle_controller.h"

namespace br::testing {
namespace {

class ObjectiveScene : public LevelScene {
 protected:
  // Shows the panel as the cut-scenes and the mode-2 delay do, and lets it start.
  void show_panel() {
    game().objective_panel->set_active(true);
    h.frames(1);
  }
  Objective& objective() { return require_instance<Objective>(h.world); }
  Typewriter& typewriter() { return require_instance<Typewriter>(h.world); }
  Object& typed_label() { return h.at("/Canvas/ObjectivePanel/Objective/Typed"); }
};

TEST_F(ObjectiveScene, TheInstructionEntryFollowsModeAndLevel) {
  struct Case {
    int mode, level;
    const char* text;  // nullptr: the label keeps its authored text
  };
  const Case cases[] = {
      {1, 1, " Drive to the stop."},
      {1, 10, " I9"},
      {2, 1, " Park inside the lines."},
      {2, 12, " Park inside the lines."},
      {3, 1, " I11"},
      {3, 10, " I20"},
      {1, 11, nullptr},
      {3, 11, nullptr},
      {0, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " level " + std::to_string(c.level));
    select(c.mode, c.level, 1);
    open();
    show_panel();
    EXPECT_EQ(objective().objective_text->text, c.text ? c.text : "authored");
    EXPECT_EQ(typewriter().text, c.text ? c.text : "");
  }
}

TEST_F(ObjectiveScene, TheTypewriterTypesOneCharacterPerIntervalOfGameTime) {
  select(1, 1, 1);
  open();
  show_panel();
  ASSERT_EQ(typewriter().character_interval, 0.25f);
  auto& label = *typed_label().get_component<Text>();

  // A frame of one second of game time types four characters at once.
  h.world.time().scale = 3;
  h.frames(1, 1.0 / 3);
  EXPECT_EQ(label.text, " Dri");
  h.world.time().scale = 1;
  h.frames(1, 0.125);
  EXPECT_EQ(label.text, " Dri");
  h.frames(1, 0.125);
  EXPECT_EQ(label.text, " Driv");

  // A new text goes on from the length already typed.
  typewriter().text = "ABCDEFGH";
  h.frames(1, 0.25);
  EXPECT_EQ(label.text, " DrivF");
  h.world.time().scale = 0;
  h.frames(8, 0.25);
  EXPECT_EQ(label.text, " DrivF") << "no typing while game time stands";
}

TEST_F(ObjectiveScene, TheTypewriterNeverSplitsACharacter) {
  open();
  show_panel();
  typewriter().text = "Ünë";
  h.frames(1, 0.25);
  EXPECT_EQ(typed_label().get_component<Text>()->text, "Ü");
  h.frames(2, 0.25);
  EXPECT_EQ(typed_label().get_component<Text>()->text, "Ünë");
}

TEST_F(ObjectiveScene, ModeTwoOpensThePanelWhichTypesItsInstruction) {
  select(2, 5, 1);
  open("gameplay.json", 0.25);
  h.frames(4, 0.25);
  ASSERT_TRUE(game().objective_panel->active_self());
  h.frames(1, 0.25);  // the panel's start, then its first typed character
  EXPECT_EQ(objective().objective_text->text, " Park inside the lines.");
  EXPECT_EQ(typed_label().get_component<Text>()->text, " ");
  h.frames(3, 0.25);
  EXPECT_EQ(typed_label().get_component<Text>()->text, " Par");
}

TEST_F(ObjectiveScene, ClosingThePanelHoldsTheBusUntilTheEngineIsStarted) {
  select(1, 1, 1);
  open();
  h.seconds(1.5);  // the bus settles on its springs
  show_panel();
  auto& body = *player().get_component<Rigidbody>();

  call(objective(), "DisableObjective");
  EXPECT_FALSE(objective().object().active_self());
  EXPECT_FALSE(game().objective_panel->active_self());
  EXPECT_TRUE(objective().engine_btn->active_self());
  EXPECT_TRUE(body.is_kinematic());

  // Whatever the player presses, the held bus stays where it stands.
  const Vec3 held = player().position();
  auto& pedals = *game().object().get_component<OnScreenButtons>();
  pedals.set_enabled(true);
  pedals.gas_press();
  h.seconds(2);
  EXPECT_EQ(player().position(), held);

  play("EngineStartCalling");
  EXPECT_FALSE(body.is_kinematic());
  pedals.gas_press();
  h.seconds(2);
  EXPECT_GT(distance(player().position(), held), 1.0f) << "released, the bus drives off";
}

}  // namespace
}  // namespace br::testing
