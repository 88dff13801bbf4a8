// The meshes a MeshRenderer can name, built once on the CPU at every level of detail: the
// engine's primitives at the usual sizes (box 1 m, sphere 1 m across, cylinder and capsule
// 2 m tall, plane 10 m square), then the shapes the game registers (MeshRegistration).
// Depends on mesh_builder.h; the GL renderer uploads them.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "engine/render/mesh_builder.h"

namespace br {

// The drawing of falling particles (rain): a renderer naming this mesh draws streaks
// through the box of its object's world scale, centred on the object.
inline constexpr std::string_view kParticlesMesh = "particles";

// Builds a named shape; called once per level of detail.
using MeshRecipe = void (*)(MeshBuilder&);

// Adds a named shape at static-initialisation time, before the first mesh is asked for;
// the table is fixed from then on.
struct MeshRegistration {
  MeshRegistration(const char* name, MeshRecipe recipe);
};

// nullptr for a name that is neither a mesh nor kParticlesMesh's drawing.
const MeshData* find_mesh(std::string_view name);
// Primitives first, then registered shapes in their order.
std::span<const std::string> mesh_names();

}  // namespace br
