// Primitive and composed meshes. Composed shapes are a few placed primitives; parts marked
// as tinted take the material, the rest (glass, tyres, skin) keep their own colours.
#include "engine/render/renderer_mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>

namespace br {
namespace {

constexpr float kPi = 3.14159265358979f;
// Levels of detail, finest first.
constexpr int kFull = 0, kCoarse = 1, kFar = 2, kLevels = 3;

struct Paint {
  Color color{1, 1, 1, 1};
  bool tinted = true;
};
constexpr Paint kTinted{};
constexpr Paint own(float r, float g, float b) { return {{r, g, b, 1}, false}; }
constexpr Paint tinted_shade(float s) { return {{s, s, s, 1}, true}; }

const Paint kGlass = own(0.12f, 0.17f, 0.22f);
const Paint kTyre = own(0.07f, 0.07f, 0.08f);
const Paint kTrim = own(0.25f, 0.25f, 0.27f);
const Paint kLamp = own(1.0f, 0.95f, 0.7f);
const Paint kTailLamp = own(0.8f, 0.08f, 0.05f);
const Paint kSkin = own(0.92f, 0.74f, 0.6f);
const Paint kJeans = own(0.18f, 0.22f, 0.38f);
const Paint kBark = own(0.38f, 0.26f, 0.16f);
const Paint kLine = own(0.95f, 0.95f, 0.9f);

// Where a unit primitive goes inside a shape.
struct Place {
  Vec3 at{};
  Vec3 size{1, 1, 1};
  Quat turn{};
};

class Builder {
 public:
  // Coarser builds for things small on screen: kCoarse has about half the slices and
  // stacks on its round parts, kFar makes them four-sided.
  explicit Builder(int detail) : detail_(detail) {}

  void box(const Place& p, Paint paint) {
    const std::array<Vec3, 6> normals{Vec3{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    begin();
    for (Vec3 n : normals) {
      Vec3 u = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
      Vec3 v = cross(n, u);
      auto base = static_cast<std::uint32_t>(part_.size());
      for (int i = 0; i < 4; ++i) {
        float su = (i == 1 || i == 2) ? 0.5f : -0.5f, sv = (i >= 2) ? 0.5f : -0.5f;
        part_.push_back(vertex(n * 0.5f + u * su + v * sv, n, su + 0.5f, sv + 0.5f, paint));
      }
      quad(base, base + 1, base + 2, base + 3);
    }
    end(p);
  }

  void plane(const Place& p, Paint paint) {
    begin();
    const Vec3 up{0, 1, 0};
    part_.push_back(vertex({-0.5f, 0, -0.5f}, up, 0, 0, paint));
    part_.push_back(vertex({0.5f, 0, -0.5f}, up, 1, 0, paint));
    part_.push_back(vertex({0.5f, 0, 0.5f}, up, 1, 1, paint));
    part_.push_back(vertex({-0.5f, 0, 0.5f}, up, 0, 1, paint));
    quad(0, 1, 2, 3);
    end(p);
  }

  // Radius 0.5; `stretch` > 0 splits it at the equator into a capsule of that extra height.
  // `stacks` is even.
  void sphere(const Place& p, Paint paint, float stretch = 0, int slices = 16, int stacks = 10) {
    if (detail_ == kCoarse) slices = std::max(5, slices / 2), stacks = 4;
    if (detail_ == kFar) slices = 4, stacks = 2;
    begin();
    std::vector<std::pair<float, float>> rings;  // polar angle, y shift
    for (int i = 0; i <= stacks; ++i) {
      float phi = kPi * static_cast<float>(i) / stacks;
      if (stretch > 0 && i == stacks / 2) rings.push_back({phi, stretch * 0.5f});
      rings.push_back({phi, i < stacks / 2 ? stretch * 0.5f : -stretch * 0.5f});
    }
    for (std::size_t r = 0; r < rings.size(); ++r) {
      auto [phi, shift] = rings[r];
      for (int s = 0; s <= slices; ++s) {
        float th = 2 * kPi * static_cast<float>(s) / slices;
        Vec3 n{std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th)};
        part_.push_back(vertex(n * 0.5f + Vec3{0, shift, 0}, n, static_cast<float>(s) / slices,
                               1 - static_cast<float>(r) / static_cast<float>(rings.size() - 1), paint));
      }
    }
    const auto row = static_cast<std::uint32_t>(slices + 1);
    const auto last = static_cast<std::uint32_t>(rings.size() - 2);
    for (std::uint32_t r = 0; r <= last; ++r)
      for (std::uint32_t s = 0; s + 1 < row; ++s) {
        const std::uint32_t a = r * row + s, b = a + 1, c = b + row, d = a + row;
        // At the poles one corner pair is a single point: one triangle there, not two.
        if (r > 0) tri(a, b, c);
        if (r < last) tri(a, c, d);
      }
    end(p);
  }

  // Radius 0.5, height 1, along y, capped.
  void cylinder(const Place& p, Paint paint, int slices) {
    if (detail_ == kCoarse) slices = std::max(5, slices / 2);
    if (detail_ == kFar) slices = 4;
    const auto n_slices = static_cast<std::uint32_t>(slices);
    begin();
    for (int s = 0; s <= slices; ++s) {
      float th = 2 * kPi * static_cast<float>(s) / slices;
      Vec3 n{std::cos(th), 0, std::sin(th)};
      float u = static_cast<float>(s) / slices;
      part_.push_back(vertex(n * 0.5f + Vec3{0, -0.5f, 0}, n, u, 0, paint));
      part_.push_back(vertex(n * 0.5f + Vec3{0, 0.5f, 0}, n, u, 1, paint));
    }
    for (std::uint32_t s = 0; s < n_slices; ++s) quad(2 * s, 2 * s + 2, 2 * s + 3, 2 * s + 1);
    for (float side : {-1.0f, 1.0f}) {
      auto centre = static_cast<std::uint32_t>(part_.size());
      Vec3 n{0, side, 0};
      part_.push_back(vertex({0, side * 0.5f, 0}, n, 0.5f, 0.5f, paint));
      for (int s = 0; s <= slices; ++s) {
        float th = 2 * kPi * static_cast<float>(s) / slices;
        part_.push_back(vertex({std::cos(th) * 0.5f, side * 0.5f, std::sin(th) * 0.5f}, n, 0.5f + std::cos(th) * 0.5f,
                               0.5f + std::sin(th) * 0.5f, paint));
      }
      for (std::uint32_t s = 0; s < n_slices; ++s) tri(centre, centre + 1 + s, centre + 2 + s);
    }
    end(p);
  }

  MeshData finish() {
    if (!mesh_.vertices.empty()) {
      Vec3 lo = {1e9f, 1e9f, 1e9f}, hi = {-1e9f, -1e9f, -1e9f};
      for (const auto& v : mesh_.vertices) {
        lo = {std::min(lo.x, v.px), std::min(lo.y, v.py), std::min(lo.z, v.pz)};
        hi = {std::max(hi.x, v.px), std::max(hi.y, v.py), std::max(hi.z, v.pz)};
      }
      mesh_.bounds_min = lo;
      mesh_.bounds_max = hi;
    }
    return std::move(mesh_);
  }

 private:
  static MeshVertex vertex(Vec3 p, Vec3 n, float u, float v, Paint paint) {
    return {p.x, p.y, p.z, n.x, n.y, n.z, u, v, paint.color.r, paint.color.g, paint.color.b, paint.tinted ? 1.0f : 0.0f};
  }
  void begin() {
    part_.clear();
    part_indices_.clear();
  }
  void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) { part_indices_.insert(part_indices_.end(), {a, b, c}); }
  void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    tri(a, b, c);
    tri(a, c, d);
  }
  // Places the part and fixes each triangle to turn counter-clockwise seen from outside,
  // so the generators above need not care about their winding.
  void end(const Place& p) {
    auto inv = [](float s) { return std::fabs(s) < 1e-6f ? 0.0f : 1.0f / s; };
    for (auto& v : part_) {
      Vec3 pos = p.at + p.turn.rotate(scale({v.px, v.py, v.pz}, p.size));
      Vec3 n = p.turn.rotate(scale({v.nx, v.ny, v.nz}, {inv(p.size.x), inv(p.size.y), inv(p.size.z)})).normalized();
      v.px = pos.x, v.py = pos.y, v.pz = pos.z, v.nx = n.x, v.ny = n.y, v.nz = n.z;
    }
    auto base = static_cast<std::uint32_t>(mesh_.vertices.size());
    auto P = [&](std::uint32_t i) { return Vec3{part_[i].px, part_[i].py, part_[i].pz}; };
    auto N = [&](std::uint32_t i) { return Vec3{part_[i].nx, part_[i].ny, part_[i].nz}; };
    for (std::size_t t = 0; t + 2 < part_indices_.size(); t += 3) {
      std::uint32_t a = part_indices_[t], b = part_indices_[t + 1], c = part_indices_[t + 2];
      if (dot(cross(P(b) - P(a), P(c) - P(a)), N(a) + N(b) + N(c)) < 0) std::swap(b, c);
      mesh_.indices.insert(mesh_.indices.end(), {base + a, base + b, base + c});
    }
    mesh_.vertices.insert(mesh_.vertices.end(), part_.begin(), part_.end());
  }

  int detail_;
  std::vector<MeshVertex> part_;
  std::vector<std::uint32_t> part_indices_;
  MeshData mesh_;
};

const Quat kAlongX = Quat::axis_angle({0, 0, 1}, 90);

// 2.5 m wide, 3 m tall, 10 m long; the door on its right, near the front.
MeshData make_bus(int detail) {
  Builder b(detail);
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
  return b.finish();
}

// 8 m square, 12 m tall, with rows of windows on each side and a door at the front.
MeshData make_building(int detail) {
  Builder b(detail);
  // Windows first: they are in front, so the wall behind them fails the depth test.
  const Quat upright = Quat::axis_angle({1, 0, 0}, 90);
  for (int side = 0; side < 4; ++side) {
    Quat turn = Quat::axis_angle({0, 1, 0}, 90.0f * static_cast<float>(side));
    for (int row = 0; row < 4; ++row) {
      const float y = 2.0f + 2.6f * static_cast<float>(row);
      // Far away a row of windows is a band of glass of the same area.
      if (detail > kFull && !(side == 0 && row == 0)) {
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
  return b.finish();
}

// 1.8 m tall; the material dresses the torso and arms.
MeshData make_person(int detail) {
  Builder b(detail);
  for (float x : {0.1f, -0.1f}) b.box({{x, 0.42f, 0}, {0.17f, 0.84f, 0.22f}}, kJeans);
  b.box({{0, 1.17f, 0}, {0.46f, 0.66f, 0.28f}}, kTinted);
  for (float x : {0.29f, -0.29f}) b.box({{x, 1.15f, 0}, {0.12f, 0.62f, 0.14f}}, kTinted);
  b.sphere({{0, 1.63f, 0}, {0.28f, 0.3f, 0.28f}}, kSkin, 0, 10, 6);
  return b.finish();
}

// A trunk and two crowns; the material colours the leaves. Low in polygons: a street has
// dozens of them in view.
MeshData make_tree(int detail) {
  Builder b(detail);
  b.cylinder({{0, 1.1f, 0}, {0.35f, 2.2f, 0.35f}}, kBark, 6);
  b.sphere({{0, 3.1f, 0}, {2.6f, 2.3f, 2.6f}}, kTinted, 0, 8, 6);
  b.sphere({{0.2f, 4.2f, -0.1f}, {1.7f, 1.5f, 1.7f}}, kTinted, 0, 7, 5);
  return b.finish();
}

// 8 m wide, 10 m long: the material is the asphalt; edge lines and centre dashes that
// continue from one road piece to the next.
MeshData make_road(int detail) {
  Builder b(detail);
  b.plane({{0, 0, 0}, {8, 1, 10}}, kTinted);
  for (float x : {3.7f, -3.7f}) b.plane({{x, 0.01f, 0}, {0.15f, 1, 10}}, kLine);
  for (float z : {-2.5f, 2.5f}) b.plane({{0, 0.01f, z}, {0.15f, 1, 2.5f}}, kLine);
  return b.finish();
}

template <typename Build>
MeshData made(Build build, int detail) {
  Builder b(detail);
  build(b);
  return b.finish();
}

const std::array<std::string_view, 10> kNames{"box", "cylinder", "sphere", "capsule", "plane",
                                              "bus", "building", "person", "tree", "road"};

// Each mesh at every level of detail; a level's `coarse` points to the next one where that
// has fewer triangles.
using Meshes = std::array<std::map<std::string, MeshData, std::less<>>, kLevels>;

Meshes build_meshes() {
  Meshes all;
  for (int detail = kFull; detail < kLevels; ++detail) {
    auto& m = all[static_cast<std::size_t>(detail)];
    m["box"] = made([](Builder& b) { b.box({{}, {1, 1, 1}}, kTinted); }, detail);
    m["cylinder"] = made([](Builder& b) { b.cylinder({{}, {1, 2, 1}}, kTinted, 16); }, detail);
    m["sphere"] = made([](Builder& b) { b.sphere({}, kTinted); }, detail);
    // 1 m across, 2 m tall.
    m["capsule"] = made([](Builder& b) { b.sphere({}, kTinted, 1.0f); }, detail);
    m["plane"] = made([](Builder& b) { b.plane({{}, {10, 1, 10}}, kTinted); }, detail);
    m["bus"] = make_bus(detail);
    m["building"] = make_building(detail);
    m["person"] = make_person(detail);
    m["tree"] = make_tree(detail);
    m["road"] = make_road(detail);
  }
  for (auto& [name, mesh] : all[kFull]) {
    MeshData* finer = &mesh;
    for (std::size_t detail = kCoarse; detail < kLevels; ++detail) {
      MeshData& next = all[detail].at(name);
      if (next.indices.size() >= finer->indices.size()) continue;
      finer->coarse = &next;
      finer = &next;
    }
  }
  return all;
}

const std::map<std::string, MeshData, std::less<>>& meshes() {
  static const Meshes all = build_meshes();
  return all[kFull];
}

}  // namespace

const MeshData* builtin_mesh(std::string_view name) {
  const auto& all = meshes();
  auto it = all.find(name);
  return it == all.end() ? nullptr : &it->second;
}

std::span<const std::string_view> builtin_mesh_names() { return kNames; }

}  // namespace br
