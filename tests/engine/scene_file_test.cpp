// Scene files: building, references, templates, prefabs, copies, and each kind of error.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/components.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/text.h"

using namespace br;

namespace {

// Loads JSON scenes from the fixture folder and compares the built object trees, field values and
// error texts with what the files should give. Probe is the component those files name; it has a
// field of each kind under test, and its wake count shows whether a world has woken it. The first
// tests call load_scene_file and look at the returned content with no world, or move its roots
// into one to copy objects. The Scenes tests go through SceneManager, where load_now acts at once
// and load waits for the next world.frame.
struct Probe : Script {
  int count = 0;
  float speed = 0;
  std::string title;
  bool flag = false;
  Ref<Object> target;
  Ref<Text> label;
  std::vector<Ref<Object>> list;
  std::vector<int> numbers;
  MaterialRef paint;
  Ref<Object> spark;
  Ref<Object> self;
  int awakes = 0;
  void on_awake() override { ++awakes; }
};

// The quoted names are the keys a scene file uses for these fields. awakes is left out, so the
// tests can read it as a count that on_awake alone raises.
const Registration<Probe> probe_reg("Probe", [](TypeBuilder<Probe>& t) {
  t.field("count", &Probe::count)
      .field("speed", &Probe::speed)
      .field("title", &Probe::title)
      .field("flag", &Probe::flag)
      .field("target", &Probe::target)
      .field("label", &Probe::label)
      .field("list", &Probe::list)
      .field("numbers", &Probe::numbers)
      .field("paint", &Probe::paint)
      .field("spark", &Probe::spark)
      .field("self", &Probe::self);
});

const std::filesystem::path kDir = std::filesystem::path(BUSROUTE_SOURCE_DIR) / "tests/fixtures/scenes";

TEST(SceneFile, BuildsObjectsFieldsAndReferences) {
  SceneContent s = load_scene_file(kDir / "basic.json");
  // Fatal on purpose: the lines below index the roots, which a shorter list would not allow.
  ASSERT_EQ(s.roots.size(), 4u);
  Object& root = *s.roots[0];
  EXPECT_EQ(root.name(), "Root");
  EXPECT_EQ(root.local_position(), (Vec3{1, 2, 3}));
  Object* hidden = root.find("Hidden");
  ASSERT_TRUE(hidden);
  EXPECT_FALSE(hidden->active_self());
  auto* p = s.roots[1]->get_component<Probe>();
  ASSERT_TRUE(p);
  EXPECT_EQ(s.roots[1]->tag(), "Player");
  EXPECT_EQ(p->count, 3);
  EXPECT_FLOAT_EQ(p->speed, 2.5f);
  EXPECT_TRUE(p->flag);
  // The probe sits under the second root and its target under the first, so references must
  // resolve across roots, and to an inactive object too.
  EXPECT_EQ(p->target.get(), hidden);
  EXPECT_EQ(p->label->text, "hello");
  ASSERT_EQ(p->list.size(), 2u);
  EXPECT_EQ(p->numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(p->paint->color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(p->spark->name(), "Spark");
  EXPECT_EQ(p->awakes, 0) << "nothing wakes before the scene is in a world";
}

TEST(SceneFile, TemplateInstancesHaveTheirOwnIdsAndOverrides) {
  SceneContent s = load_scene_file(kDir / "basic.json");
  Object& a = *s.roots[2];
  Object& b = *s.roots[3];
  EXPECT_EQ(a.name(), "BusA");
  EXPECT_EQ(a.local_position(), (Vec3{10, 0, 0}));
  EXPECT_EQ(a.get_component<Probe>()->count, 42);
  EXPECT_EQ(b.get_component<Probe>()->count, 1);
  ASSERT_TRUE(a.find("FrontWheel"));
  // This instance's child is called FrontWheel while the other's is still Wheel, yet both targets
  // resolve: the reference follows the object and not its name.
  EXPECT_EQ(a.get_component<Probe>()->target.get(), a.find("FrontWheel"));
  EXPECT_EQ(b.get_component<Probe>()->target.get(), b.find("Wheel")) << "each instance refers to its own child";
}

TEST(SceneFile, EachKindOfErrorNamesFileWhereAndWhat) {
  struct Case {
    const char* file;
    const char* expected;
  };
  // Each expected text is a fragment of the message. The loop also looks for the name of the
  // loaded file, so the missing template's error must name both missing.json and the scene that
  // asked for it.
  const Case cases[] = {
      {"malformed.json", "malformed.json:2:"},
      {"unknown_type.json", "objects[0].components[0].type: unknown component type 'NoSuchThing'"},
      {"unknown_field.json", "objects[0].components[0].nope: Probe has no field 'nope'"},
      {"wrong_kind.json", "objects[0].components[0].count: expected a whole number"},
      {"dangling.json", "objects[0].components[0].target: dangling reference 'ghost'"},
      {"duplicate_id.json", "objects[1].id: duplicate id 'a'"},
      {"wrong_component_ref.json", "has no component of the referenced type"},
      {"missing_template.json", "missing.json: cannot open the file"},
  };
  for (const auto& c : cases) {
    try {
      load_scene_file(kDir / "bad" / c.file);
      ADD_FAILURE() << c.file << " loaded";
    } catch (const SceneError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << c.file << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << "names the file: " << e.what();
    }
  }
}

TEST(SceneFile, ACopyPointsIntoItselfAndKeepsOutsideReferences) {
  World world;
  SceneContent s = load_scene_file(kDir / "basic.json");
  // Moves each root into the world, so s.roots must not be used afterwards; from here objects are
  // reached by path.
  for (auto& r : s.roots) world.adopt(std::move(r));
  Object& bus = *world.find_path("/BusA");
  auto copy = clone_object(bus);
  EXPECT_EQ(copy->get_component<Probe>()->target.get(), copy->find("FrontWheel"));
  EXPECT_EQ(copy->get_component<Probe>()->count, 42);
  Object& holder = *world.find_path("/ProbeHolder");
  auto copy2 = clone_object(holder);
  // Hidden lies outside the copied holder, so the copy keeps pointing at the original object,
  // unlike the wheel above, which was copied along with its bus.
  EXPECT_EQ(copy2->get_component<Probe>()->target.get(), world.find_path("/Root/Hidden"));
}

class Scenes : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::set_echo(false);
    scenes.load_build_list(kDir / "build.json");
  }
  World world;
  // Declared after world because it is built from it; members are destroyed in reverse order, so
  // the manager goes before the world it refers to.
  SceneManager scenes{world};
};

TEST_F(Scenes, LoadHappensAtTheEndOfTheFrameAndKeepsPersistentObjects) {
  scenes.load_now(0);
  EXPECT_EQ(scenes.active_name(), "Basic");
  EXPECT_FLOAT_EQ(RenderSettings::of(world).ambient.g, 0.2f);
  Object& keep = world.create("Services");
  world.keep_across_loads(keep);
  scenes.load("Other");
  EXPECT_TRUE(world.find_path("/Root")) << "still the old scene during the frame";
  world.frame(1.0 / 60);
  EXPECT_EQ(scenes.active_name(), "Other");
  EXPECT_EQ(scenes.active_index(), 1);
  EXPECT_FALSE(world.find_path("/Root"));
  EXPECT_TRUE(world.find_path("/OtherRoot"));
  EXPECT_TRUE(world.find_path("/Services"));
}

TEST_F(Scenes, ReloadingTheActiveSceneStartsItAfresh) {
  scenes.load_now(0);
  world.frame(1.0 / 60);
  // Both edits differ from the authored state (count 3, Hidden inactive), so finding the authored
  // values again shows that the objects were rebuilt.
  world.find_path("/ProbeHolder")->get_component<Probe>()->count = 99;
  world.find_path("/Root/Hidden")->set_active(true);
  scenes.load(scenes.active_index());
  world.frame(1.0 / 60);
  EXPECT_EQ(world.find_path("/ProbeHolder")->get_component<Probe>()->count, 3);
  EXPECT_FALSE(world.find_path("/Root/Hidden")->active_self());
}

TEST_F(Scenes, UnknownScenesAreLoggedAndIgnored) {
  scenes.load_now(1);
  // Drops earlier lines so that the two messages checked below can come only from the two refused
  // loads.
  Log::clear();
  scenes.load("Nowhere");
  scenes.load(7);
  // A load takes effect at the end of a frame, so without this frame a wrongly queued one would go
  // unnoticed.
  world.frame(1.0 / 60);
  EXPECT_EQ(scenes.active_name(), "Other");
  EXPECT_TRUE(Log::contains("scene 'Nowhere' is not in the build list"));
  EXPECT_TRUE(Log::contains("no scene at build index 7"));
}

TEST_F(Scenes, InstantiatedPrefabWakesAtItsPose) {
  scenes.load_now(0);
  Probe* p = world.find_path("/ProbeHolder")->get_component<Probe>();
  Object& spark = scenes.instantiate(*p->spark, {0, 3.5f, 0}, Quat{});
  EXPECT_EQ(spark.position(), (Vec3{0, 3.5f, 0}));
  // Checked before another frame runs: instantiate itself wakes the copy, exactly once.
  EXPECT_EQ(spark.get_component<Probe>()->awakes, 1);
  EXPECT_EQ(spark.get_component<Probe>()->self.get(), &spark) << "self reference follows the copy";
}

}  // namespace
