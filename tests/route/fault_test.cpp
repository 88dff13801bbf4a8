// Authored arrays shorter than a table needs: one logged fault naming script, object and
// operation, never a crash, and the game goes on. And the names scene files and the
// console use for every route script's fields.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "tests/route/route_scene.h"

namespace br::testing {
namespace {

// Shortens authored arrays in the fixture's JSON before open() writes it out and loads it, then
// presses a button or reports a marker, so that a running script indexes past the end. The log
// text, the error count and the scene's later reactions then show how far one fault reaches. The
// registration test needs no scene and reads the type registry directly.
class FaultTest : public RouteScene {};

TEST_F(FaultTest, AStopIndexPastTheAuthoredGroupsIsLoggedAndThePressStillCounts) {
  select(2, 3);  // stop index 12
  json& pickups = registry_field("PassengerPickUp");
  // Entries 0 to 9 stay, so index 12 is outside an array of 10, as the expected text says. The cut
  // must come before open(), which dumps the document.
  pickups.erase(pickups.begin() + 10, pickups.end());
  open();
  h.at("/Canvas/DoorButton").set_active(true);
  h.at("/Canvas/DoorButton").get_component<Button>()->click();
  EXPECT_TRUE(Log::contains("GamePlay on 'GamePlay' in DoorOpen: index 12 outside an array of 10"));
  // With one error logged, the press is still counted, the button hidden and the door open, so the
  // fault costs only the step that needed the missing entry.
  EXPECT_EQ(Log::error_count(), 1);
  EXPECT_EQ(door_presses(h.world), 1);
  EXPECT_FALSE(shown("/Canvas/DoorButton"));
  EXPECT_EQ(state("/Bus/Door"), "Open");
  enter("/Route/Again");
  EXPECT_TRUE(shown("/Canvas/MESSAGES/AgainPick")) << "the route goes on";
}

TEST_F(FaultTest, AMessageEntryPastTheAuthoredMessagesEndsOnlyThatScene) {
  select(3, 1);  // the mid-route scene shows entry 15
  json& messages = fixture_component(doc, "game", "GamePlay")["Mode1_Messages"];
  messages.erase(messages.begin() + 10, messages.end());
  open();
  const double t = now();
  enter("/Route/MidScene");
  // The scene shows its message two seconds after the entry, so the fault can't be expected before
  // then.
  run_until(t, 2);
  EXPECT_TRUE(Log::contains("PlayerCollisionControl on 'Bus' in Mid_CutScene: index 15 outside an array of 10"));
  EXPECT_EQ(Log::error_count(), 1);
  enter("/Route/SeatBelt");
  EXPECT_TRUE(shown("/Canvas/MESSAGES/SeatBelt"));
  // SeatBelt is due to hide after 4 seconds, so 30 leaves ample room for that and for a repeated
  // fault to raise the count.
  run_until(t, 30);
  EXPECT_FALSE(shown("/Canvas/MESSAGES/SeatBelt"));
  EXPECT_EQ(Log::error_count(), 1);
}

// Whole name lists are compared, so an added, missing, renamed or moved field fails the row.
TEST(RouteRegistration, EveryRouteScriptRegistersItsFieldsUnderTheirNamesInOrder) {
  struct Case {
    const char* type;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"PassengerPick", {"enabled", "points", "speed", "counter", "iswalk", "destination", "Passenger_Point"}},
      {"PassengerDrop", {"enabled", "points", "speed", "counter", "iswalk", "destination", "Passenger_Point"}},
      {"CutSceneManagerScript", {"enabled"}},
      {"DoorScript", {"enabled"}},
      {"AnimationControl", {"enabled", "barrierUp"}},
      {"Hurdle", {"enabled", "DriveCarefullyText", "HurdleClip"}},
      {"OilFill_BarScript", {"enabled"}},
      {"MovingTextures", {"enabled", "speed"}},
      {"CameraRotateAround", {"enabled", "RotateCamera", "Player", "CheckForRotate", "speed"}},
      {"ObjectRotation", {"enabled", "speed", "x", "y", "z"}},
      {"MovePathScript", {"enabled", "PathFollow", "currentWayPointID", "speed", "reachDisance", "rotationSpeed"}},
      {"EditorPath", {"enabled", "rayColor", "path_objs", "theArray"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const TypeInfo* type = Registry::get().find(c.type);
    // An assertion, since the pointer is dereferenced below.
    ASSERT_NE(type, nullptr);
    std::vector<std::string> names;
    for (const FieldInfo& f : type->fields) names.push_back(f.name);
    EXPECT_EQ(names, c.fields);
  }
  EXPECT_NE(Registry::get().find("Hurdle")->static_field("Instance"), nullptr);
  EXPECT_NE(Registry::get().find("ObjectRotation")->static_field("Instance"), nullptr);
  EXPECT_NE(Registry::get().find("CameraRotateAround")->static_field("instance"), nullptr);
  EXPECT_NE(Registry::get().find("GamePlay")->op("DoorOpen"), nullptr);
  EXPECT_NE(Registry::get().find("PassengerPick")->op("pick"), nullptr);
}

}  // namespace
}  // namespace br::testing
