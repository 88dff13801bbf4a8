// The shapes of the game's things, built from the engine's primitives and registered by
// name for scene files' MeshRenderer "mesh": "bus", "building", "person", "tree", "road".
// Each stands on its origin, facing +z. Depends on engine/render/renderer_mesh.h only.
#include "engine/render/renderer_mesh.h"

namespace br {
namespace {

// Parts marked as tinted take the material, the rest (glass, tyres, skin) keep their colours.
constexpr Paint kTinted = Paint::material();
constexpr Paint tinted_shade(float s) { return Paint::material_shade(s); }
constexpr Paint own(float r, float g, float b) { return Paint::fixed(r, g, b); }

const Paint kGlass = own(0.12f, 0.17f, 0.22f);
const Paint kTyre = own(0.07f, 0.07f, 0.08f);
const Paint kTrim = own(0.25f, 0.25f, 0.27f);
const Paint kLamp = own(1.0f, 0.95f, 0.7f);
const Paint kTailLamp = own(0.8f, 0.08f, 0.05f);
const Paint kSkin = own(0.92f, 0.74f, 0.6f);
const Paint kJeans = own(0.18f, 0.22f, 0.38f);
const Paint kBark = own(0.38f, 0.26f, 0.16f);
const Paint kLine = own(0.95f, 0.95f, 0.9f);

const Quat kAlongX = Quat::axis_angle({0, 0, 1}, 90);

// 2.5 m wide, 3 m tall, 10 m long; the door on its right, near the front.
void make_bus(MeshBuilder& b) {
  b.box({{0, 1.65f, 0}, {2.5f, 2.3f, 10}}, kTinted);
  b.box({{0, 2.2f, -0.4f}, {2.54f, 0.9f, 8.4f}}, kGlass);
  b.box({{0, 2.0f, 5.0f}, {2.3f, 1.3f, 0.06f}}, kGlass);
  b.box({{0, 2.2f, -5.0f}, {2.2f, 0.9f, 0.06f}}, kGlass);
  for (float x : {1.0f, -1.0f}) b.box({{x, 1.0f, -5.03f}, {0.3f, 0.25f, 0.06f}}, kTailLamp);
  b.box({{0, 2.9f, 0}, {2.3f, 0.2f, 9.4f}}, tinted_shade(0.8f));
  b.box({{1.26f, 1.45f, 3.7f}, {0.04f, 1.9f, 1.1f}}, kGlass);
  for (float z : {5.05f, -5.05f}) b.box({{0, 0.65f, z}, {2.5f, 0.3f, 0.12f}}, kTrim);
  for (float x : {0.85f, -0.85f}) b.box({{x, 0.95f, 5.04f}, {0.4f, 0.2f, 0.06f}}, kLamp);
  for (float x : {1.1f, -1.1f})
    for (float z : {3.3f, -3.3f}) b.cylinder({{x, 0.5f, z}, {1.0f, 0.34f, 1.0f}, kAlongX}, kTyre, 16);
}

// 8 m square, 12 m tall, with rows of windows on each side and a door at the front.
void make_building(MeshBuilder& b) {
  // Windows first: they are in front, so the wall behind them fails the depth test.
  const Quat upright = Quat::axis_angle({1, 0, 0}, 90);
  for (int side = 0; side < 4; ++side) {
    Quat turn = Quat::axis_angle({0, 1, 0}, 90.0f * static_cast<float>(side));
    for (int row = 0; row < 4; ++row) {
      const float y = 2.0f + 2.6f * static_cast<float>(row);
      // Far away a row of windows is a band of glass of the same area.
      if (b.detail() != MeshDetail::full && !(side == 0 && row == 0)) {
        b.plane({turn.rotate({0, y, 4.02f}), {3.9f, 1, 1.4f}, turn * upright}, kGlass);
        continue;
      }
      for (int col = -1; col <= 1; ++col) {
        if (side == 0 && row == 0 && col == 0) continue;
        Vec3 at = turn.rotate({2.4f * static_cast<float>(col), y, 4.02f});
        b.plane({at, {1.3f, 1, 1.4f}, turn * upright}, kGlass);
      }
    }
  }
  b.plane({{0, 1.1f, 4.02f}, {1.4f, 1, 2.2f}, upright}, kTrim);
  b.box({{0, 6, 0}, {8, 12, 8}}, kTinted);
  b.box({{0, 12.2f, 0}, {8.4f, 0.4f, 8.4f}}, tinted_shade(0.6f));
}

// 1.8 m tall; the material dresses the torso and arms.
void make_person(MeshBuilder& b) {
  for (float x : {0.1f, -0.1f}) b.box({{x, 0.42f, 0}, {0.17f, 0.84f, 0.22f}}, kJeans);
  b.box({{0, 1.17f, 0}, {0.46f, 0.66f, 0.28f}}, kTinted);
  for (float x : {0.29f, -0.29f}) b.box({{x, 1.15f, 0}, {0.12f, 0.62f, 0.14f}}, kTinted);
  b.sphere({{0, 1.63f, 0}, {0.28f, 0.3f, 0.28f}}, kSkin, 0, 10, 6);
}

// A trunk and two crowns; the material colours the leaves. Low in polygons: a street has
// dozens of them in view.
void make_tree(MeshBuilder& b) {
  b.cylinder({{0, 1.1f, 0}, {0.35f, 2.2f, 0.35f}}, kBark, 6);
  b.sphere({{0, 3.1f, 0}, {2.6f, 2.3f, 2.6f}}, kTinted, 0, 8, 6);
  b.sphere({{0.2f, 4.2f, -0.1f}, {1.7f, 1.5f, 1.7f}}, kTinted, 0, 7, 5);
}

// 8 m wide, 10 m long: the material is the asphalt; edge lines and centre dashes that
// continue from one road piece to the next.
void make_road(MeshBuilder& b) {
  b.plane({{0, 0, 0}, {8, 1, 10}}, kTinted);
  for (float x : {3.7f, -3.7f}) b.plane({{x, 0.01f, 0}, {0.15f, 1, 10}}, kLine);
  for (float z : {-2.5f, 2.5f}) b.plane({{0, 0.01f, z}, {0.15f, 1, 2.5f}}, kLine);
}

const MeshRegistration bus("bus", make_bus);
const MeshRegistration building("building", make_building);
const MeshRegistration person("person", make_person);
const MeshRegistration tree("tree", make_tree);
const MeshRegistration road("road", make_road);

}  // namespace
}  // namespace br
