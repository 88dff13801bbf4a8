// The authored scenes as the game loads them: the build list's order, every reference a
// script reads is set, every button calls an operation that exists with a command its
// operation knows, and the menu's panels and level pages are wired the way the menu uses them.
#include <gtest/gtest.h>

#include <set>

#include "engine/anim/animator.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/frontend/level_lock_images.h"
#include "game/frontend/main_menu.h"
#include "tests/content/scene_check.h"

namespace br::testing {
namespace {

// Loads the three authored scenes once for the whole suite and shares them between the tests. The
// tests must only read them, since a change made in one would show in those that run later.
class Scenes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Log::set_echo(false);
    // The order matters: menu() takes the second entry by its index, so a scene added here belongs
    // after MainMenu.json.
    for (const char* f : {"boot.json", "MainMenu.json", "Bus1_GamePlayScene.json"})
      scenes().push_back(std::make_unique<SceneContent>(load_scene_file(scene_path(f))));
  }
  // Frees the scenes when the suite ends instead of leaving them to the destruction of statics at
  // program exit.
  static void TearDownTestSuite() { scenes().clear(); }
  // The vector lives inside the function, so it is built on first use, whatever the order in which
  // other statics are set up.
  static std::vector<std::unique_ptr<SceneContent>>& scenes() {
    static std::vector<std::unique_ptr<SceneContent>> s;
    return s;
  }
  static const SceneContent& menu() { return *scenes()[1]; }
};

// The kinds whose value is null while nothing is assigned. Other kinds, such as numbers, are not
// held to being set.
bool is_reference(FieldKind k) { return k == FieldKind::ObjectRef || k == FieldKind::ComponentRef || k == FieldKind::Asset; }

// Scripts whose every reference field is authored content the script reads.
const std::set<std::string>& fully_authored() {
  static const std::set<std::string> types = {
      "MainMenu", "LevelLockImages", "GamePlay", "TruckLoad", "LevelSeletion", "LightSet", "TimerTest", "Objective",
      "LevelFailMessageScript", "PlayerCollisionControl", "PassengerPick", "PassengerDrop", "AnimationControl", "Hurdle",
      "CameraRotateAround", "EditorPath", "MovePathScript", "AdsController", "AlertMessage", "ChaseCamera"};
  return types;
}

// Walking state the walkers set themselves when they start.
bool runtime_state(const std::string& type, const std::string& field) {
  // These two may be null in the file without being reported. The field name alone is not enough:
  // a destination on another listed type is still checked.
  return field == "destination" && (type == "PassengerPick" || type == "PassengerDrop");
}

// Follows nested objects and extends the name as it goes, so a null x inside field f is reported
// as "f.x". Results are appended to missing, which lets one list gather a whole scene.
void check_nulls(const json& v, const std::string& where, std::vector<std::string>& missing) {
  if (v.is_null()) missing.push_back(where);
  if (v.is_object())
    for (const auto& [k, x] : v.items()) check_nulls(x, where + "." + k, missing);
}

TEST_F(Scenes, BuildListStartsAtBootThenMenuThenGameplay) {
  World world;
  SceneManager manager(world);
  manager.load_build_list(scene_path("build.json"));
  // Asserted, not expected, because the next lines index up to entry 2.
  ASSERT_EQ(manager.build_list().size(), 3u);
  EXPECT_EQ(manager.build_list()[0].name, "Boot");
  EXPECT_EQ(manager.build_list()[1].name, "MainMenu");
  EXPECT_EQ(manager.build_list()[2].name, "Bus1_GamePlayScene");
  EXPECT_NO_THROW(manager.validate_all());
}

TEST_F(Scenes, EveryReferenceAScriptReadsIsSet) {
  for (const auto& scene : scenes()) {
    // Gaps are collected for the whole scene and reported together, so one run shows all that has
    // to be wired, not just the first.
    std::vector<std::string> missing;
    each_object(*scene, [&](const Object& o) {
      for (const auto& c : o.components()) {
        const TypeInfo* t = c->type();
        // A component may have no type, so t is tested before its name is read. Types outside the
        // list may leave references unset.
        if (!t || !fully_authored().count(t->name)) continue;
        for (const FieldInfo& f : t->fields) {
          if (runtime_state(t->name, f.name)) continue;
          const std::string where = o.path() + " " + t->name + "." + f.name;
          const json v = f.get(*c);
          if (is_reference(f.kind) && v.is_null()) missing.push_back(where);
          // A list of references needs at least one entry and no null among them. The empty case
          // is reported apart, because the loop over entries would find nothing to complain about.
          if (f.kind == FieldKind::List && is_reference(f.element)) {
            if (v.empty()) missing.push_back(where + " (empty)");
            for (std::size_t i = 0; i < v.size(); ++i)
              if (v[i].is_null()) missing.push_back(where + "[" + std::to_string(i) + "]");
          }
          // Struct values carry their references inside, where the field's own kind does not show
          // them, so they are searched for nulls.
          if (v.is_object()) check_nulls(v, where, missing);
        }
      }
    });
    EXPECT_TRUE(missing.empty()) << scene->name << " leaves unset:\n" << ::testing::PrintToString(missing);
  }
}

// The commands each string operation compares against; anything else would do nothing.
const std::map<std::string, std::set<std::string>>& commands() {
  // Built once by the lambda and then shared. Keys are "Component.Operation", the same form
  // check_call puts together.
  static const std::map<std::string, std::set<std::string>> known = [] {
    std::map<std::string, std::set<std::string>> m = {
        {"MainMenu.MainMenuSelection",
         {"play", "setting", "backfromsetting", "backfrommodeselection", "backfromlevel", "exit", "rateus", "more", "policy",
          "Steering", "Arrows"}},
        {"MainMenu.ExitSelection", {"yes", "no"}},
        {"MainMenu.truckSelection", {"select", "backfromtruck"}},
        {"MainMenu.Modeselection", {"Outdoor", "Indoor", "ExtraDoor"}}};
    // The first insert creates the set. Names run from "Level1" to "Level15" without zero padding,
    // and must match the button arguments exactly.
    for (int n = 1; n <= 15; ++n) m["MainMenu.LevelsSelection"].insert("Level" + std::to_string(n));
    return m;
  }();
  return known;
}

// Each step relies on the one before it, so the function stops at the first problem and adds at
// most one line per call.
void check_call(const BoundCall& call, const std::string& where, std::vector<std::string>& bad) {
  const Object* target = call.target.get();
  if (!target) return bad.push_back(where + ": no target");
  // A call that switches activity needs no more than a target here, so the script and operation
  // lookups are skipped.
  if (call.sets_activity()) return;
  const TypeInfo* type = Registry::get().find(call.component);
  if (!type) return bad.push_back(where + ": unknown script " + call.component);
  const Component* comp = nullptr;
  // Types are compared by their registry entry, so only a component of exactly that type counts.
  for (const auto& c : target->components())
    if (c->type() == type) comp = c.get();
  if (!comp) return bad.push_back(where + ": " + target->path() + " has no " + call.component);
  const OpInfo* op = type->op(call.operation);
  if (!op) return bad.push_back(where + ": " + call.component + " has no operation " + call.operation);
  const json& a = call.argument;
  // An operation without a parameter must have a null argument, so a leftover value is reported
  // too. The last branch takes the remaining kinds as numeric.
  const bool fits = op->arg == ArgKind::None ? a.is_null()
                    : op->arg == ArgKind::String ? a.is_string()
                    : op->arg == ArgKind::Bool   ? a.is_boolean()
                                                 : a.is_number();
  if (!fits) return bad.push_back(where + ": " + call.describe() + " has the wrong kind of argument");
  const std::string key = call.component + "." + call.operation;
  // Operations missing from the table accept any argument of the right kind. For a listed one the
  // text must match: "maybe" on MainMenu.ExitSelection gives: MainMenu.ExitSelection has no
  // command "maybe".
  if (auto it = commands().find(key); it != commands().end() && !it->second.count(a.get<std::string>())) {
    bad.push_back(where + ": " + key + " has no command \"" + a.get<std::string>() + "\"");
  }
  if (key == "Animator.Play") {
    // The cast holds because the key starts with "Animator", and comp was picked by that same
    // registered type.
    const auto& states = static_cast<const Animator*>(comp)->states;
    if (std::find(states.begin(), states.end(), a.get<std::string>()) == states.end())
      bad.push_back(where + ": " + target->path() + " has no animation state " + a.dump());
  }
}

TEST_F(Scenes, EveryControlCallsAnOperationThatExists) {
  for (const auto& scene : scenes()) {
    std::vector<std::string> bad;
    int controls = 0;
    each_object(*scene, [&](const Object& o) {
      for (const Button* b : o.get_components<Button>()) {
        ++controls;
        // A release call alone does not count: a button must do something on click or on press.
        if (b->on_click.empty() && b->on_press.empty())
          bad.push_back(o.path() + ": a button that calls nothing");
        for (const auto* calls : {&b->on_click, &b->on_press, &b->on_release})
          for (const BoundCall& c : *calls) check_call(c, o.path(), bad);
      }
      for (const Slider* s : o.get_components<Slider>()) {
        ++controls;
        if (s->on_value_changed.empty()) bad.push_back(o.path() + ": a slider that calls nothing");
        for (const BoundCall& c : s->on_value_changed) check_call(c, o.path(), bad);
      }
    });
    EXPECT_TRUE(bad.empty()) << scene->name << ":\n" << ::testing::PrintToString(bad);
    // Boot is exempt from the minimum. The other scenes need at least 11 buttons and sliders
    // together, which also catches a walk that finds nothing and so reports nothing bad.
    if (scene->name != "Boot") {
      EXPECT_GT(controls, 10) << scene->name;
    }
  }
}

TEST_F(Scenes, MenuStartsOnTheMainMenuWithTheShowroomAtVehicleOne) {
  // the_one throws unless the scene has exactly one MainMenu, and it matches by exact type, which
  // makes the cast valid.
  const auto& m = static_cast<const MainMenu&>(the_one(menu(), "MainMenu"));
  EXPECT_TRUE(m.main_menu_panel->active_self());
  for (const Ref<Object>* p : {&m.loading_panel, &m.level_selection_panel, &m.car_selection_panel, &m.setting_panel, &m.exit_panel,
                               &m.mode_selection_panel, &m.setting_changed_msg, &m.pop_up_enough, &m.pop_up_success})
    EXPECT_FALSE((*p)->active_self()) << (*p)->path();
  EXPECT_FALSE(m.left->active_self()) << "vehicle 1 has nothing to its left";
  EXPECT_TRUE(m.right->active_self());
  ASSERT_EQ(m.vehicle_cards.size(), 4u);
  ASSERT_EQ(m.poses.size(), 4u);
  ASSERT_EQ(m.level_panel.size(), 3u);
  ASSERT_EQ(m.promo_links.size(), 5u);
  // Searching backwards from position 0 can only match at the very start, so a result of 0 means
  // the link begins with https.
  for (const std::string* link : {&m.rate_us_link, &m.developer_page_link, &m.privacy_policy_link})
    EXPECT_EQ(link->rfind("https://", 0), 0u) << *link;
  for (const auto& link : m.promo_links) EXPECT_EQ(link.rfind("https://", 0), 0u) << link;
  EXPECT_TRUE(m.car1->active_self());
  for (const Ref<Object>* car : {&m.car2, &m.car3, &m.car4}) EXPECT_FALSE((*car)->active_self());
  ASSERT_NE(m.car_coins->object().parent(), nullptr) << "the price label sits on its badge";
  // Each choice pair: child 0 off, child 1 on, each with its mark as first child, on marked.
  for (const Ref<Object>* pair : {&m.sound_buttons, &m.music_buttons}) {
    // Both children must exist before child(0) and child(1) are read below.
    ASSERT_GE((*pair)->children().size(), 2u);
    EXPECT_FALSE((*pair)->child(0).child(0).active_self());
    EXPECT_TRUE((*pair)->child(1).child(0).active_self());
  }
}

// The button of page `page` (a LevelPanel entry) that chooses level `n`.
const Button* level_button(const Object& page, int n) {
  // Searches the whole page, inactive objects included, and returns null if no button matches. The
  // full argument is compared, so looking for level 1 does not find "Level12". With several
  // matches the last one wins.
  const Button* found = nullptr;
  std::function<void(const Object&)> walk = [&](const Object& o) {
    for (const Button* b : o.get_components<Button>())
      for (const BoundCall& c : b->on_click)
        if (c.operation == "LevelsSelection" && c.argument == "Level" + std::to_string(n)) found = b;
    for (const auto& ch : o.children()) walk(*ch);
  };
  walk(page);
  return found;
}

TEST_F(Scenes, EachModesPageOffersLevelsOneToFifteenAndLocksWhatProgressOpens) {
  const auto& m = static_cast<const MainMenu&>(the_one(menu(), "MainMenu"));
  const auto& locks = static_cast<const LevelLockImages&>(the_one(menu(), "LevelLockImages"));
  // One row per mode, each holding its buttons, lock images and done images. Pointers avoid
  // copying the lists and let one loop check all three modes.
  const std::vector<Ref<Object>>* arrays[3][3] = {{&locks.level_btns, &locks.lock_image, &locks.done_image},
                                                  {&locks.level_btns1, &locks.lock_image1, &locks.done_image1},
                                                  {&locks.level_btns2, &locks.lock_image2, &locks.done_image2}};
  for (int mode = 0; mode < 3; ++mode) {
    SCOPED_TRACE("mode " + std::to_string(mode + 1));
    const Object& page = *m.level_panel[mode];
    EXPECT_FALSE(page.active_self());
    // Stops at a missing button, because the next line dereferences the one for level 1.
    for (int n = 1; n <= 15; ++n) ASSERT_NE(level_button(page, n), nullptr) << "Level" << n;
    EXPECT_TRUE(level_button(page, 1)->interactable) << "level 1 is always open";
    const auto& [buttons, lock, done] = arrays[mode];
    // Progress opens up to level 10: entries 0 to 8 at least, entry k for level k + 2.
    ASSERT_GE(buttons->size(), 9u);
    // The three lists are parallel: index k means the same level in each, so the loop needs them
    // equally long.
    ASSERT_EQ(lock->size(), buttons->size());
    ASSERT_EQ(done->size(), buttons->size());
    for (std::size_t k = 0; k < buttons->size(); ++k) {
      const Button* b = (*buttons)[k]->get_component<Button>();
      ASSERT_NE(b, nullptr);
      // Level 1 has no entry, hence the offset of 2: entry 0 must be the Level2 button and entry 8
      // the Level10 button. A list in the wrong order fails here even if all its buttons exist.
      EXPECT_EQ(b, level_button(page, static_cast<int>(k) + 2)) << "entry " << k;
      EXPECT_FALSE(b->interactable) << "entry " << k << " starts locked";
      // A locked level shows its lock and hides its done mark, in step with the button that cannot
      // be pressed.
      EXPECT_TRUE((*lock)[k]->active_self());
      EXPECT_FALSE((*done)[k]->active_self());
    }
  }
}

}  // namespace
}  // namespace br::testing
