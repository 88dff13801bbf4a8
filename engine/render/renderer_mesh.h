// The meshes a MeshRenderer can name, built once on the CPU: primitives at the usual sizes
// (box 1 m, sphere 1 m across, cylinder and capsule 2 m tall, plane 10 m square) and
// composed shapes standing on their origin, facing +z: "bus", "building", "person", "tree",
// "road". Depends on engine/core/math.h only; the GL renderer uploads them.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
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

// The drawing of falling particles (rain): a renderer naming this mesh draws streaks
// through the box of its object's world scale, centred on the object.
inline constexpr std::string_view kParticlesMesh = "particles";

// nullptr for a name that is neither a mesh nor kParticlesMesh's drawing.
const MeshData* builtin_mesh(std::string_view name);
std::span<const std::string_view> builtin_mesh_names();

}  // namespace br
