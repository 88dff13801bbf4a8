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
  Vec3 texture_offset{};    // offset of "_MainTex", x and y used
  Vec3 texture_scale{1, 1, 0};
  bool emissive = false;    // skyboxes and lamps ignore lighting
};

using MaterialRef = std::shared_ptr<Material>;

// Process-wide library of named materials, filled from the content's material files.
class MaterialLibrary {
 public:
  static MaterialLibrary& get();
  MaterialRef find(const std::string& name) const;
  MaterialRef add(Material m);
  // Reads {"name": {"color": [...], "texture": "...", ...}, ...}; throws FieldError.
  void load(const json& materials);
  std::size_t size() const { return by_name_.size(); }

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
