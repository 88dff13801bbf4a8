// The mesh builder's primitives, placed, painted and wound outward.
#include "engine/render/mesh_builder.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace br {
namespace {

// Builds one triangle mesh out of unit primitives. Each primitive clears the scratch part with
// `begin`, fills it with vertices around the origin and triangles numbered from 0, then calls
// `end`, which places the part, corrects its winding and appends it to the mesh. The detail level
// chosen at construction overrides the slice and stack counts asked of round parts. `finish` comes
// last: it measures the bounds and moves the mesh out, so a builder makes one mesh.
constexpr float kPi = 3.14159265358979f;

// The paint's alpha is dropped, as a vertex has no room for it.
MeshVertex vertex(Vec3 p, Vec3 n, float u, float v, Paint paint) {
  return {p.x, p.y, p.z, n.x, n.y, n.z, u, v, paint.color.r, paint.color.g, paint.color.b, paint.tinted ? 1.0f : 0.0f};
}

}  // namespace

void MeshBuilder::box(const Place& p, Paint paint) {
  const std::array<Vec3, 6> normals{Vec3{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  begin();
  for (Vec3 n : normals) {
    // `u` must not be parallel to the normal, or the cross product giving `v` would be zero; hence
    // x for the top and bottom faces and y for the rest.
    Vec3 u = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    Vec3 v = cross(n, u);
    auto base = static_cast<std::uint32_t>(part_.size());
    for (int i = 0; i < 4; ++i) {
      // Walks round the face: (-,-), (+,-), (+,+), (-,+), the order `quad` needs.
      float su = (i == 1 || i == 2) ? 0.5f : -0.5f, sv = (i >= 2) ? 0.5f : -0.5f;
      part_.push_back(vertex(n * 0.5f + u * su + v * sv, n, su + 0.5f, sv + 0.5f, paint));
    }
    quad(base, base + 1, base + 2, base + 3);
  }
  end(p);
}

void MeshBuilder::plane(const Place& p, Paint paint) {
  begin();
  const Vec3 up{0, 1, 0};
  part_.push_back(vertex({-0.5f, 0, -0.5f}, up, 0, 0, paint));
  part_.push_back(vertex({0.5f, 0, -0.5f}, up, 1, 0, paint));
  part_.push_back(vertex({0.5f, 0, 0.5f}, up, 1, 1, paint));
  part_.push_back(vertex({-0.5f, 0, 0.5f}, up, 0, 1, paint));
  quad(0, 1, 2, 3);
  end(p);
}

void MeshBuilder::sphere(const Place& p, Paint paint, float stretch, int slices, int stacks) {
  // The default 16 slices and 10 stacks become 8 and 4 here, and 4 and 2 at the far level: 288
  // triangles, then 48, then 8.
  if (detail_ == MeshDetail::coarse) slices = std::max(5, slices / 2), stacks = 4;
  if (detail_ == MeshDetail::far) slices = 4, stacks = 2;
  begin();
  std::vector<std::pair<float, float>> rings;  // polar angle, y shift
  for (int i = 0; i <= stacks; ++i) {
    float phi = kPi * static_cast<float>(i) / stacks;
    // A capsule gets the equator ring twice, shifted up and then down, and the band between the
    // two is its straight side. With a stretch of 1 they lie at y 0.5 and -0.5, and the poles at 1
    // and -1.
    if (stretch > 0 && i == stacks / 2) rings.push_back({phi, stretch * 0.5f});
    rings.push_back({phi, i < stacks / 2 ? stretch * 0.5f : -stretch * 0.5f});
  }
  for (std::size_t r = 0; r < rings.size(); ++r) {
    auto [phi, shift] = rings[r];
    // One vertex more than there are slices: the last repeats the first position but needs texture
    // u 1 instead of 0.
    for (int s = 0; s <= slices; ++s) {
      float th = 2 * kPi * static_cast<float>(s) / slices;
      Vec3 n{std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th)};
      part_.push_back(vertex(n * 0.5f + Vec3{0, shift, 0}, n, static_cast<float>(s) / slices,
                             1 - static_cast<float>(r) / static_cast<float>(rings.size() - 1), paint));
    }
  }
  const auto row = static_cast<std::uint32_t>(slices + 1);
  // Index of the last band, not of the last ring: n rings have n - 1 bands between them.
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

void MeshBuilder::cylinder(const Place& p, Paint paint, int slices) {
  // The floor of 5 can exceed a small request: 4 slices become 5 here, so coarse does not always
  // mean fewer triangles.
  if (detail_ == MeshDetail::coarse) slices = std::max(5, slices / 2);
  if (detail_ == MeshDetail::far) slices = 4;
  const auto n_slices = static_cast<std::uint32_t>(slices);
  begin();
  for (int s = 0; s <= slices; ++s) {
    float th = 2 * kPi * static_cast<float>(s) / slices;
    Vec3 n{std::cos(th), 0, std::sin(th)};
    float u = static_cast<float>(s) / slices;
    part_.push_back(vertex(n * 0.5f + Vec3{0, -0.5f, 0}, n, u, 0, paint));
    part_.push_back(vertex(n * 0.5f + Vec3{0, 0.5f, 0}, n, u, 1, paint));
  }
  // Bottom vertices have even indices and top ones odd, so slice 0 is the quad 0, 2, 3, 1.
  for (std::uint32_t s = 0; s < n_slices; ++s) quad(2 * s, 2 * s + 2, 2 * s + 3, 2 * s + 1);
  // The caps have rim vertices of their own, because their normals point along y and not outward
  // like the side's.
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

MeshData MeshBuilder::finish() {
  // An empty mesh keeps its default bounds instead of the inverted starting values below.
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

void MeshBuilder::begin() {
  part_.clear();
  part_indices_.clear();
}

void MeshBuilder::tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  part_indices_.insert(part_indices_.end(), {a, b, c});
}

// The corners must go round the outline in either direction; the split runs from `a` to `c`.
void MeshBuilder::quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  tri(a, b, c);
  tri(a, c, d);
}

// Places the part and fixes each triangle to turn counter-clockwise seen from outside,
// so the primitives above need not care about their winding.
void MeshBuilder::end(const Place& p) {
  // Normals scale by the inverse of the size to stay perpendicular on stretched parts; an axis
  // flattened to zero contributes 0 instead of infinity.
  auto inv = [](float s) { return std::fabs(s) < 1e-6f ? 0.0f : 1.0f / s; };
  for (auto& v : part_) {
    Vec3 pos = p.at + p.turn.rotate(scale({v.px, v.py, v.pz}, p.size));
    Vec3 n = p.turn.rotate(scale({v.nx, v.ny, v.nz}, {inv(p.size.x), inv(p.size.y), inv(p.size.z)})).normalized();
    v.px = pos.x, v.py = pos.y, v.pz = pos.z, v.nx = n.x, v.ny = n.y, v.nz = n.z;
  }
  // Taken before the part's vertices are appended, as it shifts the part's own indices to where
  // they will land.
  auto base = static_cast<std::uint32_t>(mesh_.vertices.size());
  auto P = [&](std::uint32_t i) { return Vec3{part_[i].px, part_[i].py, part_[i].pz}; };
  auto N = [&](std::uint32_t i) { return Vec3{part_[i].nx, part_[i].ny, part_[i].nz}; };
  for (std::size_t t = 0; t + 2 < part_indices_.size(); t += 3) {
    std::uint32_t a = part_indices_[t], b = part_indices_[t + 1], c = part_indices_[t + 2];
    // Tested on placed positions, so a part mirrored by a negative size is also wound correctly.
    // The plane's first triangle 0, 1, 2 has a cross product pointing down against normals
    // pointing up, so it is stored as 0, 2, 1.
    if (dot(cross(P(b) - P(a), P(c) - P(a)), N(a) + N(b) + N(c)) < 0) std::swap(b, c);
    mesh_.indices.insert(mesh_.indices.end(), {base + a, base + b, base + c});
  }
  mesh_.vertices.insert(mesh_.vertices.end(), part_.begin(), part_.end());
}

}  // namespace br
