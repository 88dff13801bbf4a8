// What the renderer gathers without any GL: the built-in meshes, which camera renders,
// what is hidden or culled, particles, and the warnings for names it does not know.
#include <gtest/gtest.h>

#include "engine/render/renderer_scene.h"
#include "tests/support/harness.h"

using namespace br;
using br::testing::Harness;

namespace {

// Checks what is handed to the renderer, using plain data and no GL. The mesh tests walk the
// built-in meshes and their coarser builds, testing winding, size and where they stand. The scene
// tests load a small JSON scene into a Harness, call collect_scene() and inspect the SceneView:
// its camera, sky, light and fog, and its separate lists of opaque, transparent and particle
// draws. The set of warned names belongs to the caller and carries over between calls, which is
// how a name is reported once and not on every frame.
void expect_closed_and_wound_outward(const MeshData* m) {
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(m->indices.empty());
    ASSERT_EQ(m->indices.size() % 3, 0u);
    // The loop below uses the indices unchecked, so an index out of range has to end the function
    // here.
    for (auto i : m->indices) ASSERT_LT(i, m->vertices.size());
    // Each face turns counter-clockwise seen from the side its normals point to.
    int wrong = 0;
    for (std::size_t t = 0; t < m->indices.size(); t += 3) {
      const MeshVertex &a = m->vertices[m->indices[t]], &b = m->vertices[m->indices[t + 1]], &c = m->vertices[m->indices[t + 2]];
      Vec3 pa{a.px, a.py, a.pz}, pb{b.px, b.py, b.pz}, pc{c.px, c.py, c.pz};
      // The cross product of two edges points toward the side from which the corners run
      // counter-clockwise: edges along +x and +y give +z.
      Vec3 n = cross(pb - pa, pc - pa);
      if (n.length() < 1e-7f) continue;  // a sphere's pole
      // Summing the three corner normals gives the face's general direction even where smooth
      // shading makes them differ.
      if (dot(n, Vec3{a.nx + b.nx + c.nx, a.ny + b.ny + c.ny, a.nz + b.nz + c.nz}) < 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(RendererMesh, EveryNamedMeshAndItsCoarseBuildsAreClosedAndWoundOutward) {
  for (auto name : mesh_names()) {
    SCOPED_TRACE(std::string(name));
    const MeshData* m = find_mesh(name);
    expect_closed_and_wound_outward(m);
    const Vec3 size = m->bounds_max - m->bounds_min;
    // Each build must have fewer indices than the next finer one, but its size is compared with
    // the full build, so small losses cannot add up along the chain.
    for (const MeshData* finer = m; finer && finer->coarse; finer = finer->coarse) {
      SCOPED_TRACE("coarse");
      expect_closed_and_wound_outward(finer->coarse);
      EXPECT_LT(finer->coarse->indices.size(), finer->indices.size());
      // Fewer slices cut the round parts' edges a little, no more.
      const Vec3 coarse = finer->coarse->bounds_max - finer->coarse->bounds_min;
      EXPECT_NEAR(coarse.x, size.x, 0.15f * size.x);
      EXPECT_NEAR(coarse.y, size.y, 0.15f * size.y);
      EXPECT_NEAR(coarse.z, size.z, 0.15f * size.z);
    }
  }
  // The fog test below follows two coarse links from the tree, so both have to exist.
  ASSERT_NE(find_mesh("tree")->coarse, nullptr);
  EXPECT_NE(find_mesh("tree")->coarse->coarse, nullptr);
  EXPECT_EQ(find_mesh("box")->coarse, nullptr) << "nothing round, nothing to save";
  EXPECT_EQ(find_mesh("teapot"), nullptr);
}

TEST(RendererMesh, SizesFollowTheUsualPrimitivesAndShapesStandOnTheirOrigin) {
  struct Case {
    const char* name;
    Vec3 size;
    // The lowest y: minus half the height for shapes centred on their origin, 0 for those that
    // stand on it.
    float bottom;
  };
  const Case cases[] = {
      {"box", {1, 1, 1}, -0.5f},     {"sphere", {1, 1, 1}, -0.5f},  {"cylinder", {1, 2, 1}, -1},
      {"capsule", {1, 2, 1}, -1},    {"plane", {10, 0, 10}, 0},     {"bus", {2.54f, 3, 10.16f}, 0},
      {"building", {8.4f, 12.4f, 8.4f}, 0}, {"person", {0.7f, 1.78f, 0.3f}, 0}, {"road", {8, 0.01f, 10}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MeshData* m = find_mesh(c.name);
    Vec3 size = m->bounds_max - m->bounds_min;
    EXPECT_NEAR(size.x, c.size.x, 0.15f);
    EXPECT_NEAR(size.y, c.size.y, 0.15f);
    EXPECT_NEAR(size.z, c.size.z, 0.15f);
    EXPECT_NEAR(m->bounds_min.y, c.bottom, 0.05f);
  }
}

// `enabled` switches the camera component and `active` the whole object; either one must be enough
// to rule the camera out.
json camera(const std::string& name, float depth, bool enabled = true, bool active = true) {
  return {{"name", name}, {"active", active}, {"components", {{{"type", "Camera"}, {"depth", depth}, {"enabled", enabled}}}}};
}

TEST(RendererScene, TheLiveCameraWithTheHighestDepthRenders) {
  struct Case {
    const char* what;
    json cameras;
    const char* expected;  // nullptr: none
  };
  // json::array makes a list even of a single camera, where plain braces could be taken as a copy
  // of that one object.
  const Case cases[] = {
      {"highest depth", json::array({camera("A", 0), camera("B", 2), camera("C", 1)}), "B"},
      {"a disabled camera does not count", json::array({camera("A", 0), camera("B", 2, false)}), "A"},
      {"a hidden camera does not count", json::array({camera("A", 0), camera("B", 2, true, false)}), "A"},
      {"a tie goes to the later one, drawn on top", json::array({camera("A", 1), camera("B", 1)}), "B"},
      {"no camera", json::array({camera("A", 1, false)}), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    h.load_json({{"name", "Cameras"}, {"objects", c.cameras}});
    std::set<std::string> warned;
    SceneView v = collect_scene(h.world, 16.0f / 9, warned);
    if (!c.expected) {
      // Without a live camera the view comes back with a null camera, so callers must test it
      // before use.
      EXPECT_EQ(v.camera, nullptr);
      continue;
    }
    ASSERT_NE(v.camera, nullptr);
    EXPECT_EQ(v.camera->object().name(), c.expected);
  }
}

TEST(RendererScene, HiddenAndOutOfViewObjectsAreLeftOutParticlesAndTransparencyGoApart) {
  Harness h;
  json box = {{"type", "MeshRenderer"}, {"mesh", "box"}};
  // The camera at z -10 looks along +z with a far clip of 50, so it sees as far as z 40. Far at 10
  // is inside, while BeyondFarClip at 60 and Behind at -20 are not. Glass is transparent through
  // its alpha of 0.5, and Child is hidden only through its inactive parent.
  h.load_json({{"name", "Draw"},
               {"materials", {{"glass", {{"color", {1, 1, 1, 0.5}}}}, {"unknownTexture", {{"texture", "marble"}}}}},
               {"objects",
                {{{"name", "Cam"}, {"position", {0, 0, -10}}, {"components", {{{"type", "Camera"}, {"farClipPlane", 50}}}}},
                 {{"name", "Near"}, {"components", {box}}},
                 {{"name", "Far"}, {"position", {0, 0, 10}}, {"components", {box}}},
                 {{"name", "Behind"}, {"position", {0, 0, -20}}, {"components", {box}}},
                 {{"name", "BeyondFarClip"}, {"position", {0, 0, 60}}, {"components", {box}}},
                 {{"name", "Hidden"}, {"active", false}, {"children", {{{"name", "Child"}, {"components", {box}}}}}},
                 {{"name", "Off"}, {"components", {{{"type", "MeshRenderer"}, {"enabled", false}}}}},
                 {{"name", "Glass"}, {"components", {{{"type", "MeshRenderer"}, {"material", "glass"}}}}},
                 {{"name", "Marble"}, {"components", {{{"type", "MeshRenderer"}, {"material", "unknownTexture"}}}}},
                 {{"name", "Teapot"}, {"components", {{{"type", "MeshRenderer"}, {"mesh", "teapot"}}}}},
                 {{"name", "Rain"}, {"scale", {30, 10, 30}}, {"components", {{{"type", "MeshRenderer"}, {"mesh", "particles"}}}}}}}});
  std::set<std::string> warned;
  SceneView v = collect_scene(h.world, 1, warned);
  // Marble is still drawn although its texture is unknown, whereas Teapot has no mesh to draw and
  // is dropped.
  EXPECT_EQ(v.opaque.size(), 3u) << "Near, Far and Marble; nothing behind, beyond the far clip, hidden or disabled";
  EXPECT_LE(v.opaque.front().near_distance, v.opaque.back().near_distance) << "opaque front to back";
  ASSERT_EQ(v.transparent.size(), 1u);
  ASSERT_EQ(v.particles.size(), 1u);
  // For particles the object's scale is the size of the box they fill.
  EXPECT_EQ(v.particles[0].extent, (Vec3{30, 10, 30}));
  EXPECT_TRUE(Log::contains("MeshRenderer on /Teapot: unknown mesh 'teapot'"));
  EXPECT_TRUE(Log::contains("material 'unknownTexture': unknown texture 'marble'"));

  // A name is reported once, not every frame.
  Log::clear();
  // The same set is passed again, so the names found in the first call are already known.
  collect_scene(h.world, 1, warned);
  EXPECT_FALSE(Log::contains("unknown"));
}

// A 16:9 view from the origin along +z of one `thing`, in fog of density 0.01 or none.
SceneView view_in_fog(Harness& h, bool fog, const json& thing) {
  // The camera has no position or rotation and so looks from the origin along +z. Its far clip of
  // 1000 lies beyond every distance used here, so a missing object was dropped because of the fog.
  h.load_json({{"name", "Fog"},
               {"renderSettings", {{"fog", fog}, {"fogDensity", 0.01}}},
               {"objects", {{{"name", "Cam"}, {"components", {{{"type", "Camera"}, {"farClipPlane", 1000}}}}}, thing}}});
  std::set<std::string> warned;
  // The view's camera points into h's world, which is why the caller supplies h and has to keep it
  // alive while using the view.
  return collect_scene(h.world, 16.0f / 9, warned);
}

TEST(RendererScene, ThickFogHidesWhatLiesWhollyInItAndSmallThingsDrawCoarse) {
  struct Case {
    const char* what;
    float z;  // the tree's distance ahead of the camera
    bool fog;
    bool drawn;
    int coarser;  // levels below the full build
  };
  // Fog 0.01: below one 8-bit step from about 235 m.
  const Case cases[] = {
      {"near: full build", 10, true, true, 0},
      {"farther: the coarse build", 100, true, true, 1},
      {"far: the coarsest build", 150, true, true, 2},
      {"partly inside the clear air", 237, true, true, 2},
      {"wholly in the fog", 300, true, false, 0},
      {"as far in clear air", 300, false, true, 2},
  };
  // The 235 m fit fog that lets through exp(-(density * distance)²): at 0.01 this reaches 1/255 at
  // about 235.4 m. The tree at 237 is centred beyond that but its near side is not, so it must
  // still be drawn. The two cases at 300 differ only in the fog, which shows that distance alone
  // does not remove the tree.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    SceneView v = view_in_fog(h, c.fog, {{"name", "Tree"}, {"position", {0, 0, c.z}},
                                         {"components", {{{"type", "MeshRenderer"}, {"mesh", "tree"}}}}});
    ASSERT_EQ(v.opaque.size(), c.drawn ? 1u : 0u);
    if (c.drawn) {
      const MeshData* expected = find_mesh("tree");
      // Follows one coarse link per level, so 2 means the coarse build of the coarse build.
      // Comparing pointers works because find_mesh() and the scene share the same mesh data.
      for (int k = 0; k < c.coarser; ++k) expected = expected->coarse;
      EXPECT_EQ(v.opaque[0].mesh, expected);
    }
  }
}

TEST(RendererScene, OpaqueThingsGoNearestFirstAndTheGroundLast) {
  Harness h;
  // The plane is 10 m wide, so a scale of 40 makes a 400 m ground around the camera. The road
  // starts about 7 m ahead and the house about 56 m ahead, so by distance alone the ground would
  // come first.
  h.load_json({{"name", "Street"},
               {"objects",
                {{{"name", "Cam"}, {"position", {0, 3, 0}}, {"components", {{{"type", "Camera"}, {"farClipPlane", 1000}}}}},
                 {{"name", "Ground"}, {"scale", {40, 1, 40}}, {"components", {{{"type", "MeshRenderer"}, {"mesh", "plane"}}}}},
                 {{"name", "House"}, {"position", {0, 0, 60}}, {"components", {{{"type", "MeshRenderer"}, {"mesh", "building"}}}}},
                 {{"name", "Road"}, {"position", {0, 0.01, 12}}, {"components", {{{"type", "MeshRenderer"}, {"mesh", "road"}}}}}}}});
  std::set<std::string> warned;
  SceneView v = collect_scene(h.world, 16.0f / 9, warned);
  ASSERT_EQ(v.opaque.size(), 3u);
  // The ground's middle is right under the camera, yet what stands on it must come first
  // for its hidden part to fail the depth test.
  EXPECT_EQ(v.opaque[0].mesh, find_mesh("road"));
  // The house is much farther away than the nearest ground and still has to be drawn before it.
  EXPECT_EQ(v.opaque[1].mesh, find_mesh("building"));
  EXPECT_EQ(v.opaque[2].mesh, find_mesh("plane"));
}

TEST(RendererScene, OnlyThingsLargeNextToTheFogsReachTakeItPerFragment) {
  struct Case {
    const char* what;
    bool fog;
    float scale;  // of a unit box, 10 m ahead
    bool per_fragment;
  };
  // Fog 0.01: per fragment above a radius of 10 m.
  const Case cases[] = {
      {"a crate", true, 2, false},
      {"a 20 m house", true, 11, false},
      {"a 100 m ground tile", true, 100, true},
      {"a ground tile without fog", false, 100, false},
  };
  // A cube's bounding sphere has a radius of 0.87 times its edge: 1.7 m for scale 2, 9.5 m for 11
  // and 87 m for 100. Scale 11 thus lies just below the limit of 10 m.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    SceneView v = view_in_fog(h, c.fog, {{"name", "Box"}, {"position", {0, 0, 10}}, {"scale", {c.scale, c.scale, c.scale}},
                                         {"components", {{{"type", "MeshRenderer"}, {"mesh", "box"}}}}});
    // At scale 100 the box reaches from z -40 to 60 and encloses the camera; culling must keep it
    // all the same.
    ASSERT_EQ(v.opaque.size(), 1u);
    EXPECT_EQ(v.opaque[0].fog_per_fragment, c.per_fragment);
  }
}

TEST(RendererScene, SkyLightAndFogComeFromTheSceneSettings) {
  Harness h;
  // Lamp comes before Sun and is not directional, so taking simply the first light would give the
  // wrong one. The sky has no colour of its own here but takes that of the material named by
  // `skybox`.
  h.load_json({{"name", "Settings"},
               {"materials", {{"night", {{"color", {0.1, 0.1, 0.2}}}}}},
               {"renderSettings", {{"skybox", "night"}, {"fog", true}, {"fogDensity", 0.02}}},
               {"objects",
                {{{"name", "Cam"}, {"components", {{{"type", "Camera"}}}}},
                 {{"name", "Lamp"}, {"components", {{{"type", "Light"}, {"directional", false}}}}},
                 {{"name", "Sun"}, {"rotation", {90, 0, 0}}, {"components", {{{"type", "Light"}, {"intensity", 0.5}}}}}}}});
  std::set<std::string> warned;
  SceneView v = collect_scene(h.world, 1, warned);
  // The material gives three numbers, and the missing alpha counts as 1.
  EXPECT_EQ(v.sky, (Color{0.1f, 0.1f, 0.2f, 1}));
  EXPECT_TRUE(v.fog);
  EXPECT_FLOAT_EQ(v.fog_density, 0.02f);
  // An unturned light shines along +z, and 90 degrees about x turn that to -y.
  EXPECT_NEAR(v.light_direction.y, -1, 1e-5) << "the directional light, turned to shine down";
  // The light's colour already includes its intensity: white times 0.5.
  EXPECT_NEAR(v.light_color.r, 0.5f, 1e-5);
}

}  // namespace
