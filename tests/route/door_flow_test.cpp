// The door button: what each press does by its count, the mode and the level; the stops of
// modes 1 and 2 by stop index; mode 3's scripts, boarding and alighting in turn 1.5 s apart,
// and PassengerMode3 reading the level and count afresh at each row.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "game/route/passenger_walker.h"
#include "tests/route/route_scene.h"

namespace br::testing {
namespace {

// Presses the door button in a built route scene and checks what follows, both at once and as
// scene time passes. A test picks a mode and level, makes its edits to the registry's json, and
// only then calls open(). The world's press count helps to decide what a press does, so a case
// about a second or third press first makes the earlier ones. boarding() and alighting() judge a
// passenger by which of its components are enabled. take_passengers() appends to a and b, so a
// test that loops has to empty both between cases.
class DoorFlowTest : public RouteScene {
 protected:
  // A stop shows the button; the press hides it again.
  void press() {
    h.at("/Canvas/DoorButton").set_active(true);
    // The click has to be accepted, or a dead button would pass the tests that expect nothing to
    // happen. A failed ASSERT_TRUE leaves only this helper, not the test that called it.
    ASSERT_TRUE(h.at("/Canvas/DoorButton").get_component<Button>()->click());
  }
  int door_opens() { return h.at("/Bus/Door").get_component<Animator>()->play_count(); }
  int door_sounds() { return plays("/DoorMusic"); }

  // Passengers are looked up once: boarding moves their groups under the bus.
  void take_passengers() {
    for (int k = 0; k < 4; ++k) a.push_back(&h.at("/GroupA/Passenger" + std::to_string(k)));
    // Group B has a fifth passenger, which lets tests show that a script stops after four.
    for (int k = 0; k < 5; ++k) b.push_back(&h.at("/GroupB/Passenger" + std::to_string(k)));
  }
  static bool boarding(const Object* p) { return p->get_component<PassengerPick>()->enabled(); }
  // PassengerPick must be off as well, so a passenger cannot count as boarding and alighting at
  // the same time.
  static bool alighting(const Object* p) {
    return !p->get_component<PassengerPick>()->enabled() && p->get_component<PassengerDrop>()->enabled();
  }

  std::vector<Object*> a, b;
};

// ---- modes 1 and 2 --------------------------------------------------------------------------------

TEST_F(DoorFlowTest, ModesOneAndTwoShowTheStopsGroupAtTheFirstPressAndLetItAlightAtTheSecond) {
  struct Case {
    int mode, level, entry;
    bool hides_message;
  };
  // The entry is level - 1 in mode 1 and 10 more in mode 2: level 3 gives 2 and 12, and mode 2's
  // level 1 gives 10, right after mode 1's last, 9.
  for (const Case& c : {Case{1, 3, 2, true}, Case{2, 3, 12, false}, Case{1, 10, 9, true}, Case{2, 1, 10, false}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " level " + std::to_string(c.level));
    select(c.mode, c.level);
    fresh_fixture();
    json& pickups = registry_field("PassengerPickUp");
    pickups = json::array();
    // The other 19 entries point to the spare group, so a wrong stop index shows up as /SpareGroup
    // being visible instead of /Group.
    for (int i = 0; i < 20; ++i) pickups.push_back(i == c.entry ? "group" : "spareGroup");
    registry_field("DummyPickUpPassenger")[0] = "spareDummy";
    // Entry 0 holds spares and the case's entry the real objects; a lookup that fell back to 0
    // would act on the spares and fail the checks below.
    registry_field("DummyPickUpPassenger")[c.entry] = "dummy";
    registry_field("DropPoint")[0] = "spareDrop";
    registry_field("DropPoint")[c.entry] = "dropMarker";
    open();
    h.at("/Canvas/MESSAGES/PassengerMessage").set_active(true);
    std::vector<Object*> group;
    for (int k = 0; k < 4; ++k) group.push_back(&h.at("/Group/Passenger" + std::to_string(k)));

    press();
    EXPECT_EQ(door_presses(h.world), 1);
    EXPECT_TRUE(registry().is_door_press);
    EXPECT_EQ(plays("/DoorbtnSound"), 1);
    EXPECT_FALSE(shown("/Canvas/DoorButton"));
    EXPECT_EQ(state("/Bus/Door"), "Open");
    EXPECT_EQ(door_sounds(), 1);
    EXPECT_TRUE(shown("/Group"));
    EXPECT_FALSE(shown("/DummyPassengers"));
    EXPECT_TRUE(shown("/Route/Drop"));
    EXPECT_FALSE(shown("/SpareGroup"));
    EXPECT_EQ(shown("/Canvas/MESSAGES/PassengerMessage"), !c.hides_message);

    // No time runs between the presses or before the check, so the four alight within the press
    // itself, not in turn as in mode 3.
    press();
    EXPECT_EQ(door_opens(), 2);
    for (Object* p : group) EXPECT_TRUE(alighting(p)) << p->name() << ": all four at once";

    press();
    EXPECT_EQ(door_presses(h.world), 3);
    EXPECT_EQ(plays("/DoorbtnSound"), 3);
    EXPECT_EQ(door_opens(), 2) << "a third press only clicks, hides and counts";
  }
}

// The stop tables cover ten levels for each mode, so level 12 has no entry of its own. The door
// must still open at both presses, without showing a group or logging an error.
TEST_F(DoorFlowTest, LevelsAboveTenOfModesOneAndTwoOnlyOpenTheDoor) {
  for (int mode : {1, 2}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    select(mode, 12);
    open();
    press();
    press();
    EXPECT_EQ(door_opens(), 2);
    EXPECT_FALSE(shown("/Group"));
    EXPECT_FALSE(shown("/SpareGroup"));
    EXPECT_EQ(Log::error_count(), 0);
  }
}

// The presses column is the number of the press under test, counted from 1. The same level can
// have a script for an earlier press: level 6 of mode 3 boards a group at its first and does
// nothing more at its second.
TEST_F(DoorFlowTest, PressesWithoutAScriptOnlyClickHideAndCount) {
  struct Case {
    int mode, level, presses;
  };
  const Case cases[] = {{3, 1, 1}, {3, 3, 1}, {3, 8, 1}, {3, 9, 1}, {3, 6, 2}, {3, 2, 2}, {1, 4, 3}, {2, 4, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " level " + std::to_string(c.level) + " press " +
                 std::to_string(c.presses));
    select(c.mode, c.level);
    open();
    for (int i = 1; i < c.presses; ++i) press();
    // The baselines are taken after the earlier presses, because these may have opened the door or
    // left a sequence running. The last press is therefore compared with that state and not with
    // zero.
    const int opens = door_opens();
    const int clicks = plays("/DoorbtnSound");
    const int running = game().running_sequences();
    press();
    EXPECT_EQ(door_opens(), opens);
    EXPECT_EQ(plays("/DoorbtnSound"), clicks + 1);
    EXPECT_FALSE(shown("/Canvas/DoorButton"));
    EXPECT_EQ(door_presses(h.world), c.presses);
    EXPECT_EQ(game().running_sequences(), running) << "no sequence starts";
  }
}

// ---- mode 3 -----------------------------------------------------------------------------------

TEST_F(DoorFlowTest, ModeThreeLevelsTwoAndFourLetTheirGroupAlightAtOnce) {
  struct Case {
    int level;
    bool group_b;  // the group used: entry 0 (made GroupA here) or entry 1 (GroupB)
  };
  for (const Case& c : {Case{2, false}, Case{4, true}}) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    select(3, c.level);
    registry_field("Mode3_Passengers")[0] = "groupA";
    open();
    take_passengers();
    press();
    EXPECT_EQ(door_opens(), 1);
    const std::vector<Object*>& group = c.group_b ? b : a;
    // Checked without advancing time, so the whole group has to change within the press. Only the
    // first four of either group take part.
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(alighting(group[k])) << k;
    if (c.group_b) {
      EXPECT_FALSE(alighting(b[4])) << "the fifth passenger stays aboard";
    }
    // Without this the next case's passengers would be appended behind these, and a[0] would still
    // point to the earlier case's object.
    a.clear();
    b.clear();
  }
}

// Passenger k boards at 1.5 * k seconds after the press, so the four go at 0, 1.5, 3 and 4.5 s.
// Level 7 is the one case here whose door stays shut at the press.
TEST_F(DoorFlowTest, ModeThreeBoardsItsGroupsInTurnOneAndAHalfSecondsApart) {
  struct Case {
    int level, press;
    bool group_b;
    bool opens_at_press;
    const char* shown_after;  // shown once the group is aboard
  };
  const Case cases[] = {
      {5, 1, false, true, nullptr}, {5, 2, true, true, "/Drop_Pointlevel5"}, {6, 1, false, true, nullptr},
      {7, 1, false, false, nullptr}, {10, 1, false, true, nullptr},          {10, 2, true, true, "/DropPointlevel10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " press " + std::to_string(c.press));
    select(3, c.level);
    open();
    take_passengers();
    for (int i = 1; i < c.press; ++i) {
      press();
      // Five seconds are enough for the earlier press to finish its boarding, whose last passenger
      // goes at 4.5 s, so the two groups do not overlap.
      run_until(now(), 5);
    }
    h.at("/Canvas/MESSAGES/PassengerMessage").set_active(true);
    const std::vector<Object*>& group = c.group_b ? b : a;
    const int opens = door_opens();
    const double t = now();
    press();
    EXPECT_EQ(door_opens(), opens + (c.opens_at_press ? 1 : 0));
    EXPECT_EQ(door_sounds(), door_opens());
    for (int k = 0; k < 4; ++k) {
      run_until(t, 1.5 * k - kStep);
      // The first passenger boards within the press, so there is no earlier frame after it to
      // check.
      if (k > 0) {
        EXPECT_FALSE(boarding(group[k])) << k << " one frame before its turn";
      }
      run_until(t, 1.5 * k);
      EXPECT_TRUE(boarding(group[k])) << k;
    }
    if (c.group_b) {
      EXPECT_FALSE(boarding(b[4]));
    }
    EXPECT_FALSE(shown("/Canvas/MESSAGES/PassengerMessage")) << "hidden with the last boarding";
    if (c.shown_after) {
      EXPECT_TRUE(shown(c.shown_after));
    }
    a.clear();
    b.clear();
  }
}

// The group's last boarding is at 4.5 s, so the door opens 2.5 s after it. The sound is tied to
// the opening, not to the press.
TEST_F(DoorFlowTest, ModeThreeLevelSevenOpensTheDoorSevenSecondsAfterTheFirstPress) {
  select(3, 7);
  open();
  const double t = now();
  press();
  EXPECT_EQ(door_opens(), 0);
  run_until(t, 7 - kStep);
  EXPECT_EQ(door_opens(), 0);
  run_until(t, 7);
  EXPECT_EQ(door_opens(), 1);
  EXPECT_EQ(door_sounds(), 1);
}

TEST_F(DoorFlowTest, ModeThreeLetsItsPassengersAlightInTurn) {
  struct Case {
    int level, press;
    std::vector<std::pair<bool, int>> order;  // (GroupB?, child)
    std::vector<std::pair<bool, int>> aboard;
  };
  const Case cases[] = {
      {5, 3, {{false, 0}, {false, 1}, {false, 2}, {false, 3}, {true, 0}, {true, 1}}, {{true, 2}, {true, 3}}},
      {7, 2, {{false, 0}, {false, 1}, {false, 2}, {false, 3}}, {}},
      {10, 3, {{false, 0}, {false, 1}, {false, 2}, {false, 3}, {true, 0}, {true, 1}, {true, 2}, {true, 3}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    select(3, c.level);
    open();
    take_passengers();
    for (int i = 1; i < c.press; ++i) {
      press();
      // Eight seconds, not five, because level 7 opens its door 7 s after the first press. That
      // opening has to be in the baseline taken below, or the count after the next press could not
      // be opens + 1.
      run_until(now(), 8);
    }
    h.at("/Canvas/MESSAGES/PassengerMessage").set_active(true);
    const int opens = door_opens();
    const double t = now();
    press();
    EXPECT_EQ(door_opens(), opens + 1);
    auto who = [&](std::pair<bool, int> p) { return p.first ? b[p.second] : a[p.second]; };
    for (std::size_t i = 0; i < c.order.size(); ++i) {
      run_until(t, 1.5 * i - kStep);
      if (i > 0) {
        EXPECT_FALSE(alighting(who(c.order[i]))) << i << " one frame before its turn";
      }
      run_until(t, 1.5 * i);
      EXPECT_TRUE(alighting(who(c.order[i]))) << i;
    }
    for (auto p : c.aboard) EXPECT_FALSE(alighting(who(p))) << "stays aboard";
    if (c.level == 7) {
      EXPECT_FALSE(shown("/Canvas/MESSAGES/PassengerMessage"));
    }
    a.clear();
    b.clear();
  }
}

// Level 5's first press boards group A, with turns at 0, 1.5, 3 and 4.5 s. Raising the count to 2
// at 1 s makes the same run match the second row when it gets there: b[0] boards at 4.5 s,
// together with a[3], and b[3] at 9 s. A count read once at the start would end the run after
// group A.
TEST_F(DoorFlowTest, PassengerMode3ReadsTheCountAfreshAtEachRow) {
  select(3, 5);
  open();
  take_passengers();
  const double t = now();
  press();
  run_until(t, 1);
  door_presses(h.world) = 2;  // as another press would, while group 2 boards
  run_until(t, 4.5);
  EXPECT_TRUE(boarding(a[3]));
  EXPECT_TRUE(boarding(b[0])) << "the same run goes on to the second row";
  // The drop point belongs to the end of the second row, so it must still be hidden while group B
  // is only starting to board.
  EXPECT_FALSE(shown("/Drop_Pointlevel5"));
  run_until(t, 9);
  EXPECT_TRUE(boarding(b[3]));
  EXPECT_TRUE(shown("/Drop_Pointlevel5"));
  EXPECT_EQ(game().running_sequences(), 0);
}

}  // namespace
}  // namespace br::testing
