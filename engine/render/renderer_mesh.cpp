// The mesh table: the engine's primitives and the registered shapes, each at every level of
// detail, linked finest to coarsest where a coarser build saves triangles.
#include "engine/render/renderer_mesh.h"

#include <array>
#include <map>
#include <vector>

namespace br {
namespace {

struct Recipe {
  std::string name;
  MeshRecipe build;
};

const Paint kTinted = Paint::material();

std::vector<Recipe>& recipes() {
  // Filled by static registrations only; read once, when the table is built.
  static std::vector<Recipe> all{
      {"box", [](MeshBuilder& b) { b.box({{}, {1, 1, 1}}, kTinted); }},
      {"cylinder", [](MeshBuilder& b) { b.cylinder({{}, {1, 2, 1}}, kTinted, 16); }},
      {"sphere", [](MeshBuilder& b) { b.sphere({}, kTinted); }},
      // 1 m across, 2 m tall.
      {"capsule", [](MeshBuilder& b) { b.sphere({}, kTinted, 1.0f); }},
      {"plane", [](MeshBuilder& b) { b.plane({{}, {10, 1, 10}}, kTinted); }},
  };
  return all;
}

struct Table {
  std::vector<std::string> names;
  // Each mesh at every level of detail; a level's `coarse` points to the next one where that
  // has fewer triangles.
  std::array<std::map<std::string, MeshData, std::less<>>, kMeshDetails> levels;
};

Table build_table() {
  Table t;
  for (const Recipe& r : recipes()) {
    t.names.push_back(r.name);
    for (int detail = 0; detail < kMeshDetails; ++detail) {
      MeshBuilder b(static_cast<MeshDetail>(detail));
      r.build(b);
      t.levels[static_cast<std::size_t>(detail)][r.name] = b.finish();
    }
  }
  for (auto& [name, mesh] : t.levels[0]) {
    MeshData* finer = &mesh;
    for (std::size_t detail = 1; detail < kMeshDetails; ++detail) {
      MeshData& next = t.levels[detail].at(name);
      if (next.indices.size() >= finer->indices.size()) continue;
      finer->coarse = &next;
      finer = &next;
    }
  }
  return t;
}

const Table& table() {
  static const Table t = build_table();
  return t;
}

}  // namespace

MeshRegistration::MeshRegistration(const char* name, MeshRecipe recipe) { recipes().push_back({name, recipe}); }

const MeshData* find_mesh(std::string_view name) {
  const auto& all = table().levels[0];
  auto it = all.find(name);
  return it == all.end() ? nullptr : &it->second;
}

std::span<const std::string> mesh_names() { return table().names; }

}  // namespace br
