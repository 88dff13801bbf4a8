// Hostile scene files: deep nesting, templates outside the scene's folder or not regular
// files, templates that multiply, whole numbers out of range; and a rejected scene leaves
// the world's materials and render settings as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>

#include "engine/core/log.h"
#include "engine/render/components.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scene_manager.h"
#include "tests/support/harness.h"

namespace br {
namespace {

using br::testing::TempDir;

// Writes small scene files into a temporary folder, loads them and checks the message of each
// refusal. The SceneLimits tests call the loader through load_error, which turns a SceneError into
// text, or call the number conversion directly. The SceneLoads tests put good and bad scenes in a
// SceneManager's build list and check that a failed load leaves the world's materials, settings
// and objects alone. Counter supplies the whole-number, array and material fields those files
// fill, and an operation that takes a number.
struct Counter : Component {
  int count = 0;
  std::vector<int> numbers;
  MaterialRef paint;
  void set_count(int n) { count = n; }
};
// Scene text and Registry lookups use the name LimitsCounter; the name of the struct plays no
// part.
const Registration<Counter> counter_reg("LimitsCounter", [](TypeBuilder<Counter>& t) {
  t.field("count", &Counter::count).field("numbers", &Counter::numbers).field("paint", &Counter::paint);
  t.op("SetCount", &Counter::set_count);
});

// Folders are made first because ofstream does not create them. The temporary stream closes at the
// end of its statement, so the text is on disk before the caller loads it, and an existing file is
// replaced, which the template test relies on when it rewrites scene.json for each case.
void write(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

// A depth of 3 gives [[[]]].
std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The error of loading `file`, or "" when it loaded.
std::string load_error(const std::filesystem::path& file, const MaterialLibrary& known = {}) {
  // An exception of another type is not caught here, so it fails the test instead of passing for a
  // refusal.
  try {
    load_scene_file(file, known);
    return "";
  } catch (const SceneError& e) {
    return e.what();
  }
}

TEST(SceneLimits, DeepNestingIsRefusedWithFileAndPath) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string text;
    const char* path;
  };
  // Deep enough that code recursing once per level could run out of stack, so the refusal has to
  // come before any such walk.
  const std::string deep = nested_arrays(200000);
  const Case cases[] = {
      {"field", R"({"objects": [{"components": [{"type": "LimitsCounter", "numbers": )" + deep + "}]}]}",
       "objects[0].components[0].numbers"},
      {"render", R"({"renderSettings": {"ambient": )" + deep + "}, \"objects\": []}", "renderSettings.ambient"},
      {"just_over", R"({"objects": [{"components": [{"type": "LimitsCounter", "numbers": )" +
                        nested_arrays(kMaxJsonDepth) + "}]}]}",
       "objects[0].components[0].numbers"},
  };
  for (const auto& c : cases) {
    const auto file = dir.path() / (std::string(c.name) + ".json");
    write(file, c.text);
    const std::string error = load_error(file);
    EXPECT_NE(error.find(file.string() + ": " + c.path), std::string::npos) << c.name << ": " << error.substr(0, 300);
    EXPECT_NE(error.find("nested deeper than"), std::string::npos) << c.name << ": " << error.substr(0, 300);
  }
  // At the limit itself the file is sound (its value is of the wrong kind, which is another error).
  const auto at_limit = dir.path() / "at_limit.json";
  // Five containers enclose the value: the root object, the objects array, its entry, the
  // components array and its entry. With the root at depth 0 the first nested array is at depth 5,
  // and the innermost at 5 + (kMaxJsonDepth - 4) - 1 = kMaxJsonDepth. The just_over case has four
  // arrays more.
  write(at_limit, R"({"objects": [{"components": [{"type": "LimitsCounter", "numbers": )" +
                      nested_arrays(kMaxJsonDepth - 4) + "}]}]}");
  EXPECT_EQ(load_error(at_limit).find("nested deeper"), std::string::npos);
}

TEST(SceneLimits, TemplatesComeOnlyFromRegularFilesBelowTheScenesFolder) {
  TempDir dir;
  // The scene's folder is one level below the temporary folder, so outside.json really exists
  // where the escaping paths lead, and their refusal cannot be mistaken for a missing file.
  const auto content = dir.path() / "content";
  write(dir.path() / "outside.json", R"({"name": "Secret"})");
  write(content / "sub" / "ok.json", R"({"name": "Fine"})");
  std::filesystem::create_directories(content / "folder.json");
  // Reading this target never reaches an end, so the link has to be refused before its content is
  // read.
  std::filesystem::create_symlink("/dev/zero", content / "zero.json");
  std::filesystem::create_symlink("../outside.json", content / "link.json");
  // A linked folder: up/outside.json contains no dot-dot, yet leads out of the scene's folder, so
  // checking the text of the path is not enough.
  std::filesystem::create_symlink("..", content / "up");
  // Opening a pipe for reading normally blocks until something opens it for writing, and nothing
  // here does, so the file's kind must be checked before it is opened.
  ASSERT_EQ(::mkfifo((content / "pipe.json").c_str(), 0600), 0);
  std::ofstream(content / "huge.json").close();
  std::filesystem::resize_file(content / "huge.json", kMaxContentFileBytes + 1);  // sparse: nothing to read
  struct Case {
    const char* name;
    const char* expected;  // "" loads
  };
  // sub/../../outside.json starts inside the folder and only leaves it once the dots are resolved,
  // while sub/.. resolves to the folder itself, which is no file below it.
  const Case cases[] = {
      {"sub/ok.json", ""},
      {"/etc/passwd", "must be relative"},
      {"/dev/zero", "must be relative"},
      {"../outside.json", "may not leave the scene's folder"},
      {"sub/../../outside.json", "may not leave the scene's folder"},
      {"sub/..", "may not leave the scene's folder"},
      {"", "expected a file path"},
      {"folder.json", "not a regular file"},
      {"zero.json", "through a link"},
      {"link.json", "through a link"},
      {"up/outside.json", "through a link"},
      {"pipe.json", "not a regular file"},
      {"huge.json", "larger than"},
  };
  for (const auto& c : cases) {
    const auto scene = content / "scene.json";
    write(scene, R"({"objects": [{"template": ")" + std::string(c.name) + R"("}]})");
    const auto started = std::chrono::steady_clock::now();
    const std::string error = load_error(scene);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << c.name << " was read";
    // An empty expectation means the template loads, so the message checks below do not apply.
    if (*c.expected == 0) {
      EXPECT_EQ(error, "") << c.name;
      continue;
    }
    // The error belongs to the scene that asked for the template, so it starts with the scene's
    // path and the place of the template key.
    EXPECT_NE(error.find(scene.string() + ": objects[0].template: "), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(error.find("root:"), std::string::npos) << "quotes the file it should not read: " << error;
    EXPECT_EQ(error.find("Secret"), std::string::npos) << error;
  }
}

TEST(SceneLimits, TemplatesThatMultiplyAreRefusedBeforeTheyExpand) {
  TempDir dir;
  // Ten children over seven levels: 10^7 objects from about a kilobyte of files.
  for (int level = 0; level < 7; ++level) {
    std::string kids;
    for (int i = 0; i < 10; ++i)
      kids += std::string(i ? "," : "") +
              (level == 6 ? std::string("{}") : "{\"template\": \"t" + std::to_string(level + 1) + ".json\"}");
    // Each file holds ten children: t0 to t5 name the next file and t6 has ten empty objects. One
    // t0 therefore leads to ten t1, a hundred t2 and so on up to a million t6, whose children make
    // the 10^7. The files may be written in this order because a template is looked up only when a
    // scene is loaded.
    write(dir.path() / ("t" + std::to_string(level) + ".json"), "{\"children\": [" + kids + "]}");
  }
  write(dir.path() / "scene.json", R"({"objects": [{"template": "t0.json"}]})");
  const std::string error = load_error(dir.path() / "scene.json");
  EXPECT_NE(error.find("expands to more than " + std::to_string(kMaxSceneObjects) + " objects"), std::string::npos)
      << error;
  EXPECT_NE(error.find("t6.json"), std::string::npos) << "names the file where the limit was reached: " << error;
}

TEST(SceneLimits, WholeNumberFieldsRejectWhatTheirTypeCannotHold) {
  struct Case {
    json value;
    bool accepted;
    int expected;
  };
  // The values sit on both sides of the int range and in each JSON number form. 3.0 and -0.0 are
  // stored as doubles but are whole, so they pass. 18446744073709551615 has all 64 bits set and
  // would turn into an acceptable -1 if read as signed. 1e300 fits no integer type, so the range
  // has to be checked before the cast, which would otherwise be undefined.
  const Case cases[] = {
      {json(7), true, 7},
      {json(3.0), true, 3},
      {json(2147483647), true, 2147483647},
      {json(-2147483648LL), true, -2147483647 - 1},
      {json(-0.0), true, 0},
      {json(2147483648LL), false, 0},
      {json(-2147483649LL), false, 0},
      {json(99999999999LL), false, 0},
      {json(18446744073709551615ULL), false, 0},
      {json(3e9), false, 0},
      {json(-3e9), false, 0},
      {json(1e18), false, 0},
      {json(1e300), false, 0},
      {json(2147483648.0), false, 0},
      {json(2.5), false, 0},
      {json("7"), false, 0},
  };
  for (const auto& c : cases) {
    // No accepted case expects -1, so this start value shows both that a success wrote the result
    // and that a refusal wrote nothing.
    int v = -1;
    try {
      FieldTraits<int>::from_json(v, c.value, ValueContext{});
      EXPECT_TRUE(c.accepted) << c.value.dump() << " became " << v;
      EXPECT_EQ(v, c.expected) << c.value.dump();
    } catch (const FieldError& e) {
      EXPECT_FALSE(c.accepted) << c.value.dump() << ": " << e.what();
      EXPECT_EQ(v, -1) << "left as it was";
      EXPECT_NE(std::string(e.what()).find("whole number"), std::string::npos) << e.what();
    }
  }
  // Unsigned and narrow types check their own ranges.
  std::uint8_t small = 0;
  // Cut to eight bits, 256 would become 0 and -1 would become 255, both plausible values; they
  // must throw instead.
  EXPECT_THROW(FieldTraits<std::uint8_t>::from_json(small, json(256), ValueContext{}), FieldError);
  EXPECT_THROW(FieldTraits<std::uint8_t>::from_json(small, json(-1), ValueContext{}), FieldError);
  std::int64_t wide = 0;
  // The largest 64-bit signed value is about 9.22e18, so this double is just too big.
  EXPECT_THROW(FieldTraits<std::int64_t>::from_json(wide, json(9.3e18), ValueContext{}), FieldError);
  FieldTraits<std::int64_t>::from_json(wide, json(-9223372036854775807LL - 1), ValueContext{});
  EXPECT_EQ(wide, std::numeric_limits<std::int64_t>::min());
  // An operation's whole-number argument goes through the same check.
  Counter counter;
  const OpInfo& set_count = *Registry::get().find("LimitsCounter")->op("SetCount");
  call_operation(counter, set_count, json(12));
  // Cut to 32 bits this would be 1215752191, a valid int, so a silent conversion would go
  // unnoticed. The count stays 12 because the throw comes before set_count is called.
  EXPECT_THROW(call_operation(counter, set_count, json(99999999999LL)), FieldError);
  EXPECT_EQ(counter.count, 12);
}

TEST(SceneLimits, AnOutOfRangeNumberInASceneNamesFileAndPath) {
  TempDir dir;
  const auto file = dir.path() / "scene.json";
  // 3e9 is whole but above 2147483647, which is why the message has to give the range and not just
  // the kind.
  write(file, R"({"objects": [{"components": [{"type": "LimitsCounter", "count": 3e9}]}]})");
  const std::string error = load_error(file);
  EXPECT_NE(error.find(file.string() + ": objects[0].components[0].count: expected a whole number from -2147483648 "
                                       "to 2147483647"),
            std::string::npos)
      << error;
}

TEST(SceneLimits, OverridesTakeOnlyTheKeysAnOverrideCanApply) {
  TempDir dir;
  write(dir.path() / "t.json", R"({"children": [{"name": "Wheel"}]})");
  // The override has a usable key and an unusable one; the error must name children and not name.
  write(dir.path() / "scene.json",
        R"({"objects": [{"template": "t.json", "overrides": {"Wheel": {"name": "W", "children": []}}}]})");
  const std::string error = load_error(dir.path() / "scene.json");
  EXPECT_NE(error.find("objects[0].overrides.Wheel: unknown key 'children' in an override"), std::string::npos) << error;
}

class SceneLoads : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::set_echo(false);
    write(dir.path() / "good.json",
          R"({"name": "Good", "materials": {"red": {"color": [1, 0, 0]}},
              "renderSettings": {"ambient": [0.1, 0.2, 0.3]},
              "objects": [{"name": "GoodRoot", "components": [{"type": "LimitsCounter", "paint": "red"}]}]})");
    // The materials and settings here are sound and the fault is in an object, so they would leak
    // if applied before the objects were built. Its red is really blue, to show up an overwrite of
    // the one already loaded.
    write(dir.path() / "bad_object.json",
          R"({"name": "BadObject", "materials": {"red": {"color": [0, 0, 1]}, "leak": {"color": [0, 1, 0]}},
              "renderSettings": {"ambient": [0.9, 0.9, 0.9]},
              "objects": [{"name": "X", "components": [{"type": "LimitsCounter", "count": "many"}]}]})");
    // The reverse case: the object is sound and the settings fail, because the skybox names a
    // material the file does not define.
    write(dir.path() / "bad_settings.json",
          R"({"name": "BadSettings", "materials": {"leak": {"color": [0, 1, 0]}},
              "renderSettings": {"skybox": "nowhere"}, "objects": [{"name": "Y"}]})");
    // Defines no material itself, so it loads only if red is already in the world's library.
    write(dir.path() / "uses_red.json",
          R"({"name": "UsesRed", "objects": [{"components": [{"type": "LimitsCounter", "paint": "red"}]}]})");
    // The tests use positions in this list: 0 is good, 1 and 2 fail, and 3 depends on 0.
    scenes.set_build_list({{"Good", dir.path() / "good.json"},
                           {"BadObject", dir.path() / "bad_object.json"},
                           {"BadSettings", dir.path() / "bad_settings.json"},
                           {"UsesRed", dir.path() / "uses_red.json"}});
  }
  TempDir dir;
  World world;
  SceneManager scenes{world};
};

TEST_F(SceneLoads, ARejectedSceneAddsNoMaterialAndChangesNoSetting) {
  scenes.load_now(0);
  // The failure happens inside world.frame, which must keep the old scene and not let the error
  // out. Had a bad scene been applied in part, red would have turned blue or the ambient's blue
  // part would be 0.9 in place of 0.3.
  for (int bad : {1, 2}) {
    scenes.load(bad);
    world.frame(1.0 / 60);
    EXPECT_EQ(scenes.active_name(), "Good") << bad;
    EXPECT_TRUE(world.find_path("/GoodRoot")) << bad;
    EXPECT_EQ(MaterialLibrary::of(world).find("leak"), nullptr) << bad;
    EXPECT_EQ(MaterialLibrary::of(world).find("red")->color, (Color{1, 0, 0, 1})) << bad;
    EXPECT_FLOAT_EQ(RenderSettings::of(world).ambient.b, 0.3f) << bad;
  }
  EXPECT_NO_THROW(scenes.load_now(3)) << "a later scene may name the materials of one loaded before";
}

TEST_F(SceneLoads, ValidatingEverySceneAddsNothing) {
  EXPECT_THROW(scenes.validate_all(), SceneError);
  // Nothing has been loaded, so the library starts empty and must stay so although the sound scene
  // defines red.
  EXPECT_EQ(MaterialLibrary::of(world).size(), 0u);
}

}  // namespace
}  // namespace br
