// Meshes made of placed primitives: a unit box, plane, sphere (or capsule) and cylinder,
// each moved, sized and turned into its place and painted. The engine's own primitives and
// the shapes the game registers (renderer_mesh.h) are built with it. Depends on math.h.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace br {

// `tint` 1: the part takes the material's colour and texture; 0: it keeps its own colour
// (a bus's windows and wheels stay dark whatever its paint).
struct MeshVertex {
  float px, py, pz;
  float nx, ny, nz;
  float u, v;
  float r, g, b, tint;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;  // triangles, counter-clockwise seen from outside
  Vec3 bounds_min, bounds_max;
  const MeshData* coarse = nullptr;  // fewer triangles for when it is small on screen, and
                                     // so on down; or none
};

// How a part is coloured: by the renderer's material (shaded by `color`), or in its own colour.
struct Paint {
  Color color{1, 1, 1, 1};
  bool tinted = true;

  static constexpr Paint material() { return {}; }
  static constexpr Paint material_shade(float s) { return {{s, s, s, 1}, true}; }
  static constexpr Paint fixed(float r, float g, float b) { return {{r, g, b, 1}, false}; }
};

// Where a unit primitive goes inside a shape.
struct Place {
  Vec3 at{};
  Vec3 size{1, 1, 1};
  Quat turn{};
};

// Levels of detail, finest first: coarse has about half the slices and stacks on its round
// parts, far makes them four-sided.
enum class MeshDetail { full, coarse, far };
inline constexpr int kMeshDetails = 3;

class MeshBuilder {
 public:
  explicit MeshBuilder(MeshDetail detail) : detail_(detail) {}

  MeshDetail detail() const { return detail_; }

  void box(const Place& p, Paint paint);
  // 1 m square in x and z, facing up.
  void plane(const Place& p, Paint paint);
  // Radius 0.5; `stretch` > 0 splits it at the equator into a capsule of that extra height.
  // `stacks` is even.
  void sphere(const Place& p, Paint paint, float stretch = 0, int slices = 16, int stacks = 10);
  // Radius 0.5, height 1, along y, capped.
  void cylinder(const Place& p, Paint paint, int slices);

  MeshData finish();

 private:
  void begin();
  void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c);
  void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);
  void end(const Place& p);

  MeshDetail detail_;
  std::vector<MeshVertex> part_;
  std::vector<std::uint32_t> part_indices_;
  MeshData mesh_;
};

}  // namespace br
