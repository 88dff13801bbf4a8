// Object and component builders, and the line-fitting writer of scene files.
#include "tools/content/scene_json.h"

#include <cmath>

namespace br::content {

double mm(double v) {
  const double r = std::round(v * 1000) / 1000;
  // Rounding -0.0004 gives -0.0, which compares equal to 0 and is replaced by plain 0.
  return r == 0 ? 0 : r;  // no "-0"
}
ojson vec(double x, double y, double z) { return ojson::array({mm(x), mm(y), mm(z)}); }
ojson vec(V3 v) { return vec(v.x, v.y, v.z); }

ojson object(const std::string& id, const std::string& name) {
  ojson o = ojson::object();
  // An empty id leaves the key out altogether, so such an object cannot be referred to by other
  // parts of the scene.
  if (!id.empty()) o["id"] = id;
  o["name"] = name;
  return o;
}
ojson& with_position(ojson& o, V3 p) {
  o["position"] = vec(p);
  return o;
}
ojson& with_rotation(ojson& o, V3 e) {
  o["rotation"] = vec(e);
  return o;
}
ojson& with_scale(ojson& o, V3 s) {
  o["scale"] = vec(s);
  return o;
}
ojson& inactive(ojson& o) {
  o["active"] = false;
  return o;
}
ojson& add_component(ojson& o, ojson c) {
  // On a first call operator[] inserts null and push_back turns it into an array, so objects
  // without components carry no such key. The key's place in the file is set by that first call.
  o["components"].push_back(std::move(c));
  return o;
}
ojson& add_child(ojson& o, ojson child) {
  o["children"].push_back(std::move(child));
  return o;
}

ojson component(const std::string& type) { return ojson{{"type", type}}; }
ojson mesh(const std::string& mesh_name, const std::string& material) {
  return ojson{{"type", "MeshRenderer"}, {"mesh", mesh_name}, {"material", material}};
}
ojson trigger_box(V3 size, double height) { return trigger_box(size, {0, height, 0}); }
ojson trigger_box(V3 size, V3 center) {
  return ojson{{"type", "BoxCollider"}, {"is_trigger", true}, {"size", vec(size)}, {"center", vec(center)}};
}
ojson solid_box(V3 size, double height) {
  return ojson{{"type", "BoxCollider"}, {"size", vec(size)}, {"center", vec(0, height, 0)}};
}
ojson animator(std::initializer_list<const char*> states, const char* initial) {
  ojson list = ojson::array();
  for (const char* s : states) list.push_back(s);
  return ojson{{"type", "Animator"}, {"states", list}, {"defaultState", initial}};
}

namespace {
constexpr std::size_t kWidth = 120;

// Appends v to out, flat if it fits and otherwise opened one level, with each member going through
// the same choice again. The indent is the nesting depth in spaces, not the current column, so the
// key before a value does not count towards the width.
void write(std::string& out, const ojson& v, std::size_t indent) {
  const std::string flat = v.dump();
  // An object with children opens even when it is short. Its children array is tested by width
  // alone, so a single small child may still sit on one line.
  const bool has_children = v.is_object() && v.contains("children") && !v["children"].empty();
  if (!has_children && indent + flat.size() <= kWidth) {
    out += flat;
    return;
  }
  // Members line up one space deeper than their parent; the first array element follows the
  // bracket directly and only the later ones need the pad.
  const std::string pad(indent + 1, ' ');
  if (v.is_object()) {
    out += "{";
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
      out += first ? "" : ",";
      out += "\n" + pad + ojson(it.key()).dump() + ": ";
      write(out, it.value(), indent + 1);
      first = false;
    }
    out += "}";
  } else if (v.is_array()) {
    out += "[";
    for (std::size_t i = 0; i < v.size(); ++i) {
      out += i ? ",\n" + pad : "";
      write(out, v[i], indent + 1);
    }
    out += "]";
  } else {
    // A long string or number cannot be split, so it is written whole even when it passes the
    // width.
    out += flat;
  }
}
}  // namespace

std::string write_scene(const ojson& scene) {
  std::string out;
  write(out, scene, 0);
  out += "\n";
  return out;
}

}  // namespace br::content
