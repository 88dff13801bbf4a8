// Materials: shared assets by name (colour, texture and its offset). A renderer can take
// its own copy so that changing it changes no other object.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/scene/registry.h"

namespace br {

struct Material {
  std::string name;
  Color color{1, 1, 1, 1};
  std::string texture;      // procedural texture name for the renderer ("stripes", "checker", ...)
  Vec3 texture_offset{};    // offset of the main texture, x and y used
  Vec3 texture_scale{1, 1, 0};
  bool emissive = false;    // skyboxes and lamps ignore lighting
};

using MaterialRef = std::shared_ptr<Material>;

// Named materials. Each world has one (`of`), filled from the scenes it loads; a scene's
// own materials are read into a library of their own first and merged once the scene is
// sound, so a rejected scene leaves nothing behind.
class MaterialLibrary {
 public:
  static MaterialLibrary& of(World& world);
  MaterialRef find(const std::string& name) const;
  MaterialRef add(Material m);
  // Reads {"name": {"color": [...], "texture": "...", ...}, ...}; throws FieldError.
  void load(const json& materials);
  // Takes every material of `other`, replacing those of the same name.
  void merge(const MaterialLibrary& other);
  std::size_t size() const { return by_name_.size(); }
  // Looks names up here, for a ValueContext; the library must outlive it.
  ValueContext::FindMaterial finder() const {
    return [this](const std::string& name) { return find(name); };
  }

 private:
  std::map<std::string, MaterialRef> by_name_;
};

template <>
struct FieldTraits<MaterialRef> {
  static constexpr FieldKind kind = FieldKind::Asset;
  static json to_json(const MaterialRef& m) { return m ? json(m->name) : json(nullptr); }
  static void from_json(MaterialRef& m, const json& j, const ValueContext&);
  static void copy(MaterialRef& d, const MaterialRef& s, const ValueContext&) { d = s; }
};

}  // namespace br
