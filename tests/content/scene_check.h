// Helpers for checking the authored scenes as loaded, without running them: walking their
// objects, reading registered fields as the console sees them, and finding components.
// Depends on the scene loader and the registry.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene_file.h"
#include "tests/support/harness.h"

namespace br::testing {

inline std::filesystem::path scene_path(const std::string& file) { return source_dir() / "assets/scenes" / file; }

inline void each_object(const SceneContent& scene, const std::function<void(const Object&)>& fn) {
  std::function<void(const Object&)> walk = [&](const Object& o) {
    fn(o);
    for (const auto& c : o.children()) walk(*c);
  };
  for (const auto& r : scene.roots) walk(*r);
  for (const auto& r : scene.prefabs) walk(*r);
}

// Every component of the registered type `type` in the scene, with its object.
inline std::vector<const Component*> components_of(const SceneContent& scene, const std::string& type) {
  std::vector<const Component*> out;
  const TypeInfo* info = Registry::get().find(type);
  each_object(scene, [&](const Object& o) {
    for (const auto& c : o.components())
      if (c->type() == info) out.push_back(c.get());
  });
  return out;
}

inline const Component& the_one(const SceneContent& scene, const std::string& type) {
  auto all = components_of(scene, type);
  if (all.size() != 1) throw std::runtime_error(scene.name + " has " + std::to_string(all.size()) + " " + type + ", expected one");
  return *all.front();
}

inline json field(const Component& c, const std::string& name) {
  const FieldInfo* f = c.type()->field(name);
  if (!f) throw std::runtime_error(c.type()->name + " has no field " + name);
  return f->get(c);
}

// The object a reference field (or entry `i` of a list field) points at, by its path.
inline std::string ref_path(const Component& c, const std::string& name, int i = -1) {
  json v = field(c, name);
  if (i >= 0) v = v.at(static_cast<std::size_t>(i));
  return v.is_string() ? v.get<std::string>() : "";
}

inline const Object* find_by_path(const SceneContent& scene, const std::string& path) {
  const Object* found = nullptr;
  each_object(scene, [&](const Object& o) {
    if (!found && o.path() == path) found = &o;
  });
  return found;
}

}  // namespace br::testing
