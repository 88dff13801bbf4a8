// Material library and material field values; names resolve through the caller's context.
#include "engine/render/material.h"

namespace br {

// Keeps shared materials by name, reads them from JSON and turns a material name in a field into a
// shared pointer. Loading builds one material at a time and hands it to `add`, which makes it
// findable. A field gets its pointer through the lookup in its ValueContext, so a material has to
// be known to that lookup before a field naming it is read.
MaterialLibrary& MaterialLibrary::of(World& world) { return world.state<MaterialLibrary>(); }

MaterialRef MaterialLibrary::find(const std::string& name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second;
}

// A name already present is pointed at the new material; whoever holds the old reference keeps the
// old one.
MaterialRef MaterialLibrary::add(Material m) {
  auto ref = std::make_shared<Material>(std::move(m));
  by_name_[ref->name] = ref;
  return ref;
}

void MaterialLibrary::merge(const MaterialLibrary& other) {
  // Copies the pointer, not the material, so both libraries then share one object.
  for (const auto& [name, m] : other.by_name_) by_name_[name] = m;
}

void MaterialLibrary::load(const json& materials) {
  if (!materials.is_object()) throw FieldError("materials: expected an object of named materials");
  for (const auto& [name, def] : materials.items()) {
    if (!def.is_object()) throw FieldError("materials." + name + ": expected an object");
    Material m;
    m.name = name;
    ValueContext none;
    for (const auto& [k, v] : def.items()) {
      try {
        if (k == "color")
          FieldTraits<Color>::from_json(m.color, v, none);
        else if (k == "texture")
          FieldTraits<std::string>::from_json(m.texture, v, none);
        else if (k == "textureOffset")
          FieldTraits<Vec3>::from_json(m.texture_offset, v, none);
        else if (k == "textureScale")
          FieldTraits<Vec3>::from_json(m.texture_scale, v, none);
        else if (k == "emissive")
          FieldTraits<bool>::from_json(m.emissive, v, none);
        else
          throw FieldError("unknown key (expected color, texture, textureOffset, textureScale, emissive)");
      } catch (const FieldError& e) {
        throw FieldError("materials." + name + "." + k + ": " + e.what());
      }
    }
    // Reached only when every key was read; materials added before a failing one stay in this
    // library.
    add(std::move(m));
  }
}

void FieldTraits<MaterialRef>::from_json(MaterialRef& m, const json& j, const ValueContext& ctx) {
  if (j.is_null()) {
    m = nullptr;
    return;
  }
  if (!j.is_string()) throw FieldError("expected a material name");
  // A context without a lookup ends in the same error as an unknown name.
  m = ctx.find_material ? ctx.find_material(j.get<std::string>()) : nullptr;
  if (!m) throw FieldError("unknown material '" + j.get<std::string>() + "'");
}

}  // namespace br
