// The gameplay scene's content as its scripts index it: the level arrays and start poses of
// every mode for levels 1 to 15, the registry's stop, passenger and marker entries on both
// bus bodies, the messages and instructions, and each level's markers, route and opening scene.
#include <gtest/gtest.h>

#include <set>

#include "engine/anim/animator.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/components.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/level/game_play.h"
#include "game/level/level_fail_countdown.h"
#include "game/level/level_selection.h"
#include "game/level/light_set.h"
#include "game/level/objective.h"
#include "game/level/level_timer.h"
#include "game/level/truck_load.h"
#include "game/route/opening_scenes.h"
#include "game/route/passenger_walker.h"
#include "game/route/path_follow.h"
#include "game/level/player_collision_control.h"
#include "game/level/typewriter.h"
#include "tests/content/scene_check.h"
#include "vehicle/vehicle_controller.h"

namespace br::testing {
namespace {

// Holds one loaded copy of the gameplay scene for the whole suite. The tests reach it through
// const accessors, so none of them can leave a changed scene to the next one.
class GameplayScene : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Log::set_echo(false);
    // Loaded once before the first test, because every helper below dereferences scene_.
    scene_ = std::make_unique<SceneContent>(load_scene_file(scene_path("Bus1_GamePlayScene.json")));
  }
  static void TearDownTestSuite() { scene_.reset(); }
  static const SceneContent& scene() { return *scene_; }
  // Finds the scene's component with the given type name and returns it as T. The name is the one
  // the scene data uses and may differ from the class: LevelTimer is looked up as "TimerTest".
  template <class T>
  static const T& one(const char* type) {
    // The cast is unchecked, so the type name and T must belong together; a wrong pair compiles
    // and then reads the wrong memory layout.
    return static_cast<const T&>(the_one(scene(), type));
  }
  static const LevelSelection& setup() { return one<LevelSelection>("LevelSeletion"); }
  // Mode is 1 to 3, and anything other than 1 or 2 yields the third list. The lists count from
  // zero, so level 5 of mode 2 is levels(2)[4].
  static const std::vector<Ref<Object>>& levels(int mode) {
    return mode == 1 ? setup().levels : mode == 2 ? setup().levels_two : setup().levels_three;
  }
  // Collects the registries in the order components_of gives them. Tests that look at only one
  // take entry 0, which relies on both bodies carrying the same content.
  static std::vector<const PlayerCollisionControl*> registries() {
    std::vector<const PlayerCollisionControl*> out;
    for (const Component* c : components_of(scene(), "PlayerCollisionControl")) out.push_back(static_cast<const PlayerCollisionControl*>(c));
    return out;
  }
  static inline std::unique_ptr<SceneContent> scene_;
};

// Climbs the parent chain from the object itself, so an object also counts as inside itself.
// Identity is compared, not name or path.
bool inside(const Object& o, const Object& ancestor) {
  for (const Object* p = &o; p; p = p->parent())
    if (p == &ancestor) return true;
  return false;
}

// Visits the root first and then its descendants depth first, with no test of the active flag, so
// hidden content is checked too.
void each_below(const Object& root, const std::function<void(const Object&)>& fn) {
  fn(root);
  for (const auto& c : root.children()) each_below(*c, fn);
}

// Looks only at an animator on the object itself, not on its children. An object without one
// simply has no states.
bool has_state(const Object& o, const std::string& state) {
  const Animator* a = o.get_component<Animator>();
  return a && std::find(a->states.begin(), a->states.end(), state) != a->states.end();
}

// A passenger group the door flow and walkers can use: children 0 to `count - 1` walk both ways.
void expect_group(const Object& group, std::size_t count) {
  // Adds the group's path to failures raised below, since many groups go through this helper.
  SCOPED_TRACE(group.path());
  // Guards the child(k) calls below. A failed ASSERT leaves only this helper; the calling test
  // carries on with its next check.
  ASSERT_GE(group.children().size(), count);
  for (std::size_t k = 0; k < count; ++k) {
    const Object& p = group.child(static_cast<int>(k));
    for (const char* s : {"Walk", "Sit", "Idle"}) EXPECT_TRUE(has_state(p, s)) << p.path() << " " << s;
    const auto* pick = p.get_component<PassengerPick>();
    const auto* drop = p.get_component<PassengerDrop>();
    // Fatal because both pointers are dereferenced in the lines that follow.
    ASSERT_TRUE(pick && drop) << p.path();
    EXPECT_FALSE(pick->points.empty());
    EXPECT_FALSE(drop->points.empty());
    EXPECT_GT(pick->speed, 0);
    // An enabled PassengerDrop would start alighting as soon as the group is shown, while the same
    // passengers should still be boarding through PassengerPick.
    EXPECT_FALSE(drop->enabled()) << "alighting starts when the door flow switches it on";
  }
}

// Checks the arrays that are indexed by mode and level: a missing entry would shift or cut off the
// levels after it.
TEST_F(GameplayScene, EveryModeHasContentAndAStartPoseForLevelsOneToFifteen) {
  for (int mode = 1; mode <= 3; ++mode) {
    const auto& poses = mode == 1 ? setup().player_pos : mode == 2 ? setup().player_pos_two : setup().player_pos_three;
    // The sizes are fatal checks because the loop below reads indexes 0 to 14 of both lists.
    ASSERT_EQ(levels(mode).size(), 15u) << "mode " << mode;
    ASSERT_EQ(poses.size(), 15u) << "mode " << mode;
    for (int l = 0; l < 15; ++l) {
      EXPECT_FALSE(levels(mode)[l]->active_self()) << "level content waits for the set-up: " << levels(mode)[l]->path();
      // The pose at an index must come from the level content at the same index; for example,
      // poses[6] has to sit somewhere under level 7's object.
      EXPECT_TRUE(inside(*poses[l], *levels(mode)[l])) << "mode " << mode << " level " << l + 1 << "'s start pose";
    }
  }
  EXPECT_EQ(setup().level_mode_panel.size(), 3u);
  EXPECT_EQ(setup().bus_material.size(), 4u);
  EXPECT_FALSE(setup().environment->active_self());
  EXPECT_FALSE(setup().environment3->active_self());
}

// Either body can be the one that drives, so each needs its own complete set of vehicle parts
// while both must lead to the same route content.
TEST_F(GameplayScene, BothBodiesAreHiddenPlayerVehiclesWithTheSameRegistry) {
  const auto& trucks = one<TruckLoad>("TruckLoad");
  // If both fields named one object, the loop below would check it twice and never notice the
  // missing second body.
  ASSERT_NE(trucks.bus_1.get(), trucks.bus_2.get());
  const auto regs = registries();
  // Fatal because entries 0 and 1 are compared at the end of the test.
  ASSERT_EQ(regs.size(), 2u);
  for (const Object* bus : {trucks.bus_1.get(), trucks.bus_2.get()}) {
    SCOPED_TRACE(bus->path());
    EXPECT_FALSE(bus->active_self());
    EXPECT_EQ(bus->tag(), "Player");
    EXPECT_TRUE(bus->get_component<Rigidbody>() && bus->get_component<VehicleController>());
    const auto* r = bus->get_component<PlayerCollisionControl>();
    ASSERT_NE(r, nullptr);
    // Each registry must point back at the body it is attached to, not at the other one, which a
    // copied component could easily do.
    EXPECT_EQ(r->player.get(), bus);
    EXPECT_TRUE(has_state(*r->door, "Open"));
    EXPECT_TRUE(r->rl_collider_radius->get_component<WheelCollider>() && r->rr_collider_radius->get_component<WheelCollider>());
    EXPECT_GE(r->wheel_colliders.size(), 3u);
    EXPECT_TRUE(inside(*r->attached_bus, *bus) && !r->attached_bus->active_self());
  }
  // Whichever body drives, the route content it finds is the same.
  using Entries = std::vector<Ref<Object>> PlayerCollisionControl::*;
  // Walks the list fields through pointers to members. The casts give all three the same type,
  // which the braced list needs to deduce its element type; the address of an inherited field
  // would otherwise carry the base class's type. Only the sizes are compared here.
  for (Entries field : {static_cast<Entries>(&PlayerCollisionControl::passenger_pick_up), static_cast<Entries>(&PlayerCollisionControl::drop_point),
                        static_cast<Entries>(&PlayerCollisionControl::mode3_passengers)})
    EXPECT_EQ((regs[0]->*field).size(), (regs[1]->*field).size());
  // These single entries are compared by identity, so both registries must refer to the very same
  // object in the scene.
  EXPECT_EQ(regs[0]->pick_up2.get(), regs[1]->pick_up2.get());
  EXPECT_EQ(regs[0]->drop_point_level10.get(), regs[1]->drop_point_level10.get());
}

// Modes 1 and 2 share the three stop lists, with ten entries each, so a stop's index alone tells
// its mode and level.
TEST_F(GameplayScene, StopsOfModesOneAndTwoSitInTheirLevels) {
  const PlayerCollisionControl& r = *registries()[0];
  ASSERT_EQ(r.passenger_pick_up.size(), 20u);
  ASSERT_EQ(r.dummy_pick_up_passenger.size(), 20u);
  ASSERT_EQ(r.drop_point.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    // Indexes 0 to 9 are levels 1 to 10 of mode 1, and 10 to 19 are levels 1 to 10 of mode 2.
    // Index 13 gives mode 2, level 13 - 9 = 4, whose content is levels(2)[3].
    const int mode = i < 10 ? 1 : 2, level = i < 10 ? i + 1 : i - 9;
    SCOPED_TRACE("stop index " + std::to_string(i));
    const Object& content = *levels(mode)[level - 1];
    for (const Ref<Object>* o : {&r.passenger_pick_up[i], &r.dummy_pick_up_passenger[i], &r.drop_point[i]})
      EXPECT_TRUE(inside(**o, content)) << (*o)->path();
    EXPECT_FALSE(r.passenger_pick_up[i]->active_self()) << "shown by the first door press";
    expect_group(*r.passenger_pick_up[i], 4);
    // Covers every child, not just the first four that expect_group checked, so each child of a
    // pickup group must carry a PassengerPick. It stays enabled while its group is hidden, so
    // showing the group is enough to start the walk.
    for (const auto& p : r.passenger_pick_up[i]->children()) EXPECT_TRUE(p->get_component<PassengerPick>()->enabled()) << "walks when shown";
    EXPECT_EQ(r.drop_point[i]->tag(), "Drop");
    EXPECT_FALSE(r.drop_point[i]->active_self());
    EXPECT_GE(r.drop_point[i]->children().size(), 1u) << "child 0 is the stop pose";
  }
  ASSERT_EQ(r.passengers2.size(), 2u);
  ASSERT_EQ(r.dummy_passenger2.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    // Entry 0 belongs to level 5 and entry 1 to level 6, hence levels(1)[4 + k].
    EXPECT_TRUE(inside(*r.passengers2[k], *levels(1)[4 + k])) << "mode 1 level " << 5 + k << "'s \"Passenger\" stop";
    EXPECT_FALSE(r.passengers2[k]->active_self());
    expect_group(*r.passengers2[k], 4);
  }
  ASSERT_EQ(r.door_laser.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    // The two lasers stand in mode 2's levels 3 and 6, at zero-based indexes 2 and 5.
    EXPECT_TRUE(inside(*r.door_laser[k], *levels(2)[k == 0 ? 2 : 5]));
    EXPECT_EQ(r.door_laser[k]->tag(), "Barrier");
    // A trigger collider would report the bus but let it drive through, so the laser's box has to
    // be solid.
    const auto* c = r.door_laser[k]->get_component<BoxCollider>();
    EXPECT_TRUE(c && !c->is_trigger()) << "the laser stops the bus until its marker switches it off";
  }
}

// Mode 3 does not follow the one-stop-per-level indexing of the other modes: its groups are
// assigned to levels by a table, and some levels use two of them.
TEST_F(GameplayScene, ModeThreeGroupsAndMarkersAreWhereItsLevelsUseThem) {
  const PlayerCollisionControl& r = *registries()[0];
  ASSERT_EQ(r.mode3_passengers.size(), 8u);
  // Maps each group index to its one-based level: groups 2 and 3 both belong to level 5, groups 6
  // and 7 to level 10. Group 5, for instance, is looked for under levels(3)[7 - 1]. Group 0 is
  // left out of that check because it sits elsewhere.
  const int level_of_group[8] = {2, 4, 5, 5, 6, 7, 10, 10};
  for (int g = 0; g < 8; ++g) {
    // Group 1, the one in level 4, needs five passengers; the others need at least four.
    expect_group(*r.mode3_passengers[g], g == 1 ? 5 : 4);
    if (g > 0) {
      EXPECT_TRUE(inside(*r.mode3_passengers[g], *levels(3)[level_of_group[g] - 1])) << "group " << g;
    }
  }
  // Group 0 is placed under the sit drop point instead of under its level's content.
  EXPECT_TRUE(inside(*r.mode3_passengers[0], *setup().sit_drop_point)) << "level 2's group rides from the start";
  // The single fields must be the same objects as the list entries, here the second groups of
  // levels 5 and 10. Separate copies would let one be shown while the other is walked.
  EXPECT_EQ(r.passenger2.get(), r.mode3_passengers[3].get());
  EXPECT_EQ(r.passenger2_10.get(), r.mode3_passengers[7].get());
  for (const Ref<Object>* shown_later : {&r.pick_up2, &r.pick_up2_10, &r.passenger2, &r.passenger2_10, &r.drop_point_level5,
                                         &r.drop_point_level6, &r.drop_point_level7, &r.drop_point_level10, &r.final_cut_scene})
    EXPECT_FALSE((*shown_later)->active_self()) << (*shown_later)->path();
  EXPECT_EQ(r.pick_up2->tag(), "Pickup");
  EXPECT_EQ(r.pick_up2_10->tag(), "Pickup");
  for (const Ref<Object>* drop : {&r.drop_point_level5, &r.drop_point_level7, &r.drop_point_level10}) EXPECT_EQ((*drop)->tag(), "Drop");
  bool accident = false;
  // The tag may sit on the drop point itself or on anything below it, so the whole subtree is
  // searched.
  each_below(*r.drop_point_level6, [&](const Object& o) { accident = accident || o.tag() == "Accident"; });
  EXPECT_TRUE(accident) << "level 6's drop point is where the trip ends";
  bool camera = false;
  each_below(*r.final_cut_scene, [&](const Object& o) { camera = camera || o.get_component<Camera>(); });
  EXPECT_TRUE(camera) << "the workshop scene brings its own camera";
  ASSERT_EQ(r.clapping_dummy_passengers.size(), 3u);
  // One-based mode 3 levels of the three clapping groups, so they are looked up at indexes 0, 2
  // and 8.
  const int clap_level[3] = {1, 3, 9};
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(inside(*r.clapping_dummy_passengers[k], *levels(3)[clap_level[k] - 1]));
    // The count is exact here, unlike the minimum used for passenger groups.
    ASSERT_EQ(r.clapping_dummy_passengers[k]->children().size(), 4u);
    for (const auto& b : r.clapping_dummy_passengers[k]->children()) EXPECT_TRUE(has_state(*b, "Clapping"));
  }
}

// Checks what the HUD code reads by index or shows on demand: texts must be present and distinct,
// panels hidden at load, and buttons bound to their operations.
TEST_F(GameplayScene, MessagesInstructionsAndHudAreAuthored) {
  const auto& game = one<GamePlay>("GamePlay");
  ASSERT_EQ(game.mode1_messages.size(), 21u);
  std::set<std::string> texts;
  for (const auto& m : game.mode1_messages) {
    EXPECT_FALSE(m->active_self());
    // The text may be on a child of the message object, so the search includes children.
    const Text* t = m->get_component_in_children<Text>();
    ASSERT_NE(t, nullptr) << m->path();
    EXPECT_GT(t->text.size(), 15u) << m->path();
    texts.insert(t->text);
  }
  // The set drops duplicates, so two messages with the same wording would leave 20 entries and
  // fail.
  EXPECT_EQ(texts.size(), 21u) << "every message says something of its own";
  for (const Ref<Object>* hidden : {&game.pause_panel, &game.level_fail_panel, &game.level_complete_panel, &game.objective_panel,
                                    &game.black_image, &game.door_button, &game.engine_button, &game.steering_bg})
    EXPECT_FALSE((*hidden)->active_self()) << (*hidden)->path();
  EXPECT_EQ(game.mirror_camera.size(), 2u);
  // Tells whether a button's click list holds an operation of this name. The target of the call is
  // not compared, and the object must have a Button.
  auto calls = [](const Object& o, const char* op) {
    for (const BoundCall& c : o.get_component<Button>()->on_click)
      if (c.operation == op) return true;
    return false;
  };
  EXPECT_TRUE(calls(*game.door_button, "DoorOpen"));
  EXPECT_TRUE(calls(*game.engine_button, "EngineStartCalling"));
  // The engine button needs both calls; either one alone fails the test.
  EXPECT_TRUE(calls(*game.engine_button, "start_engine"));

  ASSERT_NE(game.objective_panel->get_component<Objective>(), nullptr);
  const auto& objective = *game.objective_panel->get_component<Objective>();
  ASSERT_EQ(objective.instructions.size(), 21u);
  for (const auto& s : objective.instructions) EXPECT_GT(s.size(), 20u);
  // The panel's button must be the HUD's own engine button, not a second object that looks alike.
  EXPECT_EQ(objective.engine_btn.get(), game.engine_button.get());
  EXPECT_TRUE(objective.objective_text->object().get_component<Typewriter>()) << "the instruction types itself out";

  const auto& timer = one<LevelTimer>("TimerTest");
  // std::stoi throws when the text does not start with a number or the number does not fit an int.
  // It accepts trailing characters, so "120 s" would pass as 120.
  EXPECT_NO_THROW((void)std::stoi(timer.level_time->text)) << "read as the limit of levels beyond the table";
  EXPECT_FALSE(one<LevelFailCountdown>("LevelFailMessageScript").object().active_self());

  const auto& lights = one<LightSet>("LightSet");
  // Repainting indexes 0 to 13 needs at least 14 entries.
  EXPECT_GE(lights.roads.size(), 14u) << "night repaints roads 0 to 13";
  EXPECT_GE(lights.traffic_objects.size(), 3u);
  EXPECT_EQ(lights.head_light.size(), 2u);
  EXPECT_GE(lights.road_night_mat.size(), 1u);
  EXPECT_TRUE(lights.object().get_component<Light>()) << "the night switches this light off";
}

// Markers the reactions address by child index.
std::size_t children_needed(const Object& marker, int mode, int level) {
  // Gives the smallest child count a marker may have, since a reaction that asks for child 0 needs
  // one. Tags not listed here need none.
  const std::string& tag = marker.tag();
  if (tag == "Pickup" || tag == "Drop" || tag == "Passenger" || tag == "Arrow" || tag == "Accident") return 1;
  // Mode 1's level 7 is the exception, with four children instead of one.
  if (tag == "Mid_CutScene") return mode == 1 && level == 7 ? 4 : 1;
  // Depends on the mode alone: none in mode 1, four in mode 2, two in mode 3.
  if (tag == "Finish_Point") return mode == 2 ? 4 : mode == 3 ? 2 : 0;
  return 0;
}

// Walks each of the 45 levels once, checking markers on the way and counting managers and panels
// for the per-mode rules at the end.
TEST_F(GameplayScene, EachLevelHasARouteMarkersItsReactionsCanUseAndItsOpening) {
  for (int mode = 1; mode <= 3; ++mode)
    for (int level = 1; level <= 15; ++level) {
      const Object& content = *levels(mode)[level - 1];
      SCOPED_TRACE(content.path());
      const Object* route = content.find("DriveRoute");
      ASSERT_NE(route, nullptr);
      ASSERT_NE(route->get_component<EditorPath>(), nullptr);
      EXPECT_FALSE(route->get_component<EditorPath>()->path_objs.empty());
      int markers = 0, managers = 0, sets = 0, panels = 0;
      each_below(content, [&](const Object& o) {
        // The registry's own reacts_to decides what counts as a marker, so a newly handled tag is
        // covered here without changing this test.
        if (PlayerCollisionControl::reacts_to(o.tag())) {
          ++markers;
          const Collider* c = o.get_component<Collider>();
          EXPECT_TRUE(c && c->is_trigger()) << o.path() << " is a trigger volume";
          // These two tags need a box in particular, where the other markers may use another
          // collider shape.
          if (o.tag() == "Mid_CutScene" || o.tag() == "FailMessage") {
            EXPECT_TRUE(o.get_component<BoxCollider>()) << o.path();
          }
          EXPECT_GE(o.children().size(), children_needed(o, mode, level)) << o.path();
        }
        if (o.get_component<OpeningScenes>()) {
          ++managers;
          // Keeps the child count of the manager found last, which is unambiguous because at most
          // one manager per level is accepted below.
          sets = static_cast<int>(o.children().size());
        }
        if (o.get_component<Objective>()) ++panels;
        for (const PassengerWalker* w : o.get_components<PassengerWalker>()) EXPECT_FALSE(w->points.empty()) << o.path();
      });
      EXPECT_GT(markers, 0);
      // Modes 1 and 3 open with a scene in levels 1-10; mode 1 beyond opens the objective
      // through its manager, mode 3 beyond brings its own objective panel.
      const bool opening = mode != 2 && level <= 10;
      // The condition groups as (mode == 1 || opening). Level 12 therefore expects one manager in
      // mode 1 and none in mode 3, and mode 2 expects none at any level.
      EXPECT_EQ(managers, mode == 1 || opening ? 1 : 0);
      if (opening) {
        // Mode 3's levels 1, 3, 8 and 9 need at least two sets of opening scenes; the other levels
        // that open with a scene need one.
        EXPECT_GE(sets, mode == 3 && (level == 1 || level == 3 || level == 8 || level == 9) ? 2 : 1);
      }
      EXPECT_EQ(panels, mode == 3 && level > 10 ? 1 : 0);
    }
}

// What each mode's levels 1 to 10 must hold between them, so that every reaction can happen.
TEST_F(GameplayScene, EachModesLevelsHoldEveryReactionBetweenThem) {
  // Indexed by mode - 1. A tag has to occur somewhere in the mode's first ten levels, not in each
  // of them.
  const std::set<std::string> needed[3] = {
      {"Pickup", "Drop", "Passenger", "CheckPoint", "Heart", "SeatBelt", "Again", "Arrow", "Rain", "Mid_CutScene",
       "FailMessage", "Finish_Point", "TurnLeft", "TurnLeftOff", "TurnRight", "TurnRightOff"},
      {"Pickup", "Drop", "Finish_Point", "DoorLaser", "Mid_CutScene", "hurdle"},
      {"Pickup", "Drop", "Finish_Point", "Accident", "Mid_CutScene", "Mode3TurnLeftMessageOff", "TurnLeft"}};
  for (int mode = 1; mode <= 3; ++mode) {
    std::set<std::string> found;
    for (int level = 1; level <= 10; ++level) {
      // Counted afresh for each level, while the found tags accumulate over the whole mode.
      int barriers = 0;
      each_below(*levels(mode)[level - 1], [&](const Object& o) {
        found.insert(o.tag());
        barriers += o.tag() == "Barrier";
      });
      if (mode == 2) {
        // More than two, because a couple of barriers could be the door lasers, which carry the
        // same tag, and not the lining of the route.
        EXPECT_GT(barriers, 2) << "mode 2 level " << level << "'s route is lined with barriers";
      }
    }
    for (const auto& tag : needed[mode - 1]) EXPECT_TRUE(found.count(tag)) << "mode " << mode << " has no \"" << tag << "\"";
  }
  const auto regs = registries();
  EXPECT_EQ(regs[0]->passengers2.size(), 2u);
  // Scenery actors of every kind are in use.
  for (const char* actor : {"MovePathScript", "ObjectRotation", "MovingTextures", "CameraRotateAround", "Hurdle", "DoorScript",
                            "AnimationControl", "OilFill_BarScript", "TextTypeWritter"})
    EXPECT_FALSE(components_of(scene(), actor).empty()) << actor;
  for (const Component* c : components_of(scene(), "DoorScript")) {
    EXPECT_TRUE(has_state(c->object(), "CityDoorOpen") && has_state(c->object(), "CityDoorClose")) << c->object().path();
    EXPECT_TRUE(c->object().get_component<Collider>()->is_trigger());
  }
  for (const Component* c : components_of(scene(), "AnimationControl")) {
    const Object& gate = c->object();
    // Guards the two child lookups below: child 0 is the figure that salutes and child 1 is the
    // gate, so their order matters.
    ASSERT_GE(gate.children().size(), 2u);
    EXPECT_TRUE(has_state(gate.child(0), "Salute") && has_state(gate.child(0), "Idle")) << gate.path();
    EXPECT_TRUE(has_state(gate.child(1), "GateUp") && has_state(gate.child(1), "GateDown")) << gate.path();
  }
}

}  // namespace
}  // namespace br::testing
