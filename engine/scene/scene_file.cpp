// The scene-file loader: two passes (build objects and ids, then set fields and resolve
// references), so references may point forward; nothing is kept when any step fails.
#include "engine/scene/scene_file.h"

#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

#include "engine/render/components.h"

namespace br {
namespace {

std::string where(const std::filesystem::path& file, const std::string& path) {
  return file.string() + ": " + (path.empty() ? "(document)" : path);
}

Vec3 read_vec(const json& j, const std::filesystem::path& file, const std::string& path) {
  Vec3 v;
  try {
    FieldTraits<Vec3>::from_json(v, j, ValueContext{});
  } catch (const FieldError& e) {
    throw SceneError(where(file, path) + ": " + e.what());
  }
  return v;
}

struct PendingFields {
  Component* component;
  const TypeInfo* type;
  json values;          // object of field -> value
  std::string path;     // JSON path of the component
  std::string scope;    // template-instance id prefix for local references
  std::filesystem::path file;
};

class Builder {
 public:
  explicit Builder(const std::filesystem::path& file) : root_file_(file) {}

  std::unique_ptr<Object> object(const json& j, const std::filesystem::path& file, const std::string& path,
                                 const std::string& scope, int depth) {
    if (depth > 64) throw SceneError(where(file, path) + ": templates nest too deep (a template includes itself?)");
    if (!j.is_object()) throw SceneError(where(file, path) + ": expected an object");
    if (j.contains("template")) return instance(j, file, path, scope, depth);
    static const char* keys[] = {"id", "name", "tag", "active", "position", "rotation", "scale", "components", "children"};
    for (const auto& [k, v] : j.items()) {
      bool known = false;
      for (const char* key : keys) known = known || k == key;
      if (!known)
        throw SceneError(where(file, path) + ": unknown key '" + k +
                         "' (expected id, name, tag, active, position, rotation, scale, components, children, template)");
    }
    auto o = std::make_unique<Object>();
    std::string id;
    if (j.contains("id")) {
      if (!j["id"].is_string() || j["id"].get<std::string>().empty())
        throw SceneError(where(file, path + ".id") + ": expected a non-empty string");
      id = j["id"].get<std::string>();
      register_id(scope + id, *o, file, path + ".id");
      o->set_id(scope + id);
    }
    apply_identity(*o, j, file, path, id);
    if (j.contains("components")) {
      const json& comps = j["components"];
      if (!comps.is_array()) throw SceneError(where(file, path + ".components") + ": expected an array");
      for (std::size_t i = 0; i < comps.size(); ++i) component(*o, comps[i], file, path + ".components[" + std::to_string(i) + "]", scope);
    }
    if (j.contains("children")) {
      const json& kids = j["children"];
      if (!kids.is_array()) throw SceneError(where(file, path + ".children") + ": expected an array");
      for (std::size_t i = 0; i < kids.size(); ++i)
        o->add_child(object(kids[i], file, path + ".children[" + std::to_string(i) + "]", scope, depth + 1));
    }
    return o;
  }

  void resolve_all() {
    for (auto& p : pending_) {
      ValueContext ctx;
      ctx.resolve = [&](const std::string& id) -> Object* {
        if (!p.scope.empty()) {
          auto it = ids_.find(p.scope + id);
          if (it != ids_.end()) return it->second;
        }
        auto it = ids_.find(id);
        return it == ids_.end() ? nullptr : it->second;
      };
      for (const auto& [name, value] : p.values.items()) {
        const FieldInfo* f = p.type->field(name);
        if (!f) {
          std::string names;
          for (const auto& fi : p.type->fields) names += (names.empty() ? "" : ", ") + fi.name;
          throw SceneError(where(p.file, p.path + "." + name) + ": " + p.type->name + " has no field '" + name +
                           "' (fields: " + names + ")");
        }
        try {
          f->set(*p.component, value, ctx);
        } catch (const FieldError& e) {
          throw SceneError(where(p.file, p.path + "." + name) + ": " + e.what());
        } catch (const json::exception& e) {
          throw SceneError(where(p.file, p.path + "." + name) + ": " + e.what());
        }
      }
    }
  }

 private:
  void register_id(const std::string& id, Object& o, const std::filesystem::path& file, const std::string& path) {
    if (!ids_.emplace(id, &o).second) throw SceneError(where(file, path) + ": duplicate id '" + id + "'");
  }

  void apply_identity(Object& o, const json& j, const std::filesystem::path& file, const std::string& path,
                      const std::string& id) {
    if (j.contains("name")) {
      if (!j["name"].is_string()) throw SceneError(where(file, path + ".name") + ": expected a string");
      o.set_name(j["name"].get<std::string>());
    } else if (!id.empty() && o.name() == "Object") {
      o.set_name(id);
    }
    if (j.contains("tag")) {
      if (!j["tag"].is_string()) throw SceneError(where(file, path + ".tag") + ": expected a string");
      o.set_tag(j["tag"].get<std::string>());
    }
    if (j.contains("active")) {
      if (!j["active"].is_boolean()) throw SceneError(where(file, path + ".active") + ": expected true or false");
      o.set_active(j["active"].get<bool>());
    }
    if (j.contains("position")) o.set_local_position(read_vec(j["position"], file, path + ".position"));
    if (j.contains("rotation")) o.set_local_rotation(Quat::euler(read_vec(j["rotation"], file, path + ".rotation")));
    if (j.contains("scale")) o.set_local_scale(read_vec(j["scale"], file, path + ".scale"));
  }

  void component(Object& o, const json& j, const std::filesystem::path& file, const std::string& path,
                 const std::string& scope) {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
      throw SceneError(where(file, path) + ": expected {\"type\": \"ComponentName\", fields...}");
    const std::string type_name = j["type"].get<std::string>();
    const TypeInfo* type = Registry::get().find(type_name);
    if (!type || !type->create) throw SceneError(where(file, path + ".type") + ": unknown component type '" + type_name + "'");
    Component& c = o.attach(type->create());
    json values = j;
    values.erase("type");
    pending_.push_back({&c, type, std::move(values), path, scope, file});
  }

  std::unique_ptr<Object> instance(const json& j, const std::filesystem::path& file, const std::string& path,
                                   const std::string& scope, int depth) {
    if (!j["template"].is_string()) throw SceneError(where(file, path + ".template") + ": expected a file path");
    std::filesystem::path tfile = file.parent_path() / j["template"].get<std::string>();
    json tdoc;
    try {
      tdoc = parse_json_file(tfile);
    } catch (const SceneError& e) {
      throw SceneError(where(file, path + ".template") + ": " + e.what());
    }
    std::string id = j.contains("id") && j["id"].is_string() ? j["id"].get<std::string>() : "";
    std::string inner_scope = scope + (id.empty() ? "#" + std::to_string(++anonymous_) : id) + "/";
    auto o = object(tdoc, tfile, "", inner_scope, depth + 1);
    if (!id.empty()) {
      register_id(scope + id, *o, file, path + ".id");
      o->set_id(scope + id);
    }
    for (const auto& [k, v] : j.items())
      if (k != "template" && k != "id" && k != "name" && k != "tag" && k != "active" && k != "position" &&
          k != "rotation" && k != "scale" && k != "set" && k != "overrides")
        throw SceneError(where(file, path) + ": unknown key '" + k + "' in a template instance");
    json identity = j;
    identity.erase("id");
    apply_identity(*o, identity, file, path, id);
    if (j.contains("set")) override_fields(*o, j["set"], file, path + ".set", scope);
    if (j.contains("overrides")) {
      if (!j["overrides"].is_object()) throw SceneError(where(file, path + ".overrides") + ": expected an object");
      for (const auto& [child_path, ov] : j["overrides"].items()) {
        std::string p = path + ".overrides." + child_path;
        Object* target = o->find(child_path);
        if (!target) throw SceneError(where(file, p) + ": the template has no child '" + child_path + "'");
        if (!ov.is_object()) throw SceneError(where(file, p) + ": expected an object");
        json ident = ov;
        ident.erase("set");
        apply_identity(*target, ident, file, p, "");
        if (ov.contains("set")) override_fields(*target, ov["set"], file, p + ".set", scope);
      }
    }
    return o;
  }

  // "Type.field": value pairs applied after the template's own values.
  void override_fields(Object& o, const json& set, const std::filesystem::path& file, const std::string& path,
                       const std::string& scope) {
    if (!set.is_object()) throw SceneError(where(file, path) + ": expected {\"Type.field\": value}");
    for (const auto& [key, value] : set.items()) {
      auto dot = key.find('.');
      if (dot == std::string::npos) throw SceneError(where(file, path + "." + key) + ": expected \"Type.field\"");
      std::string type_name = key.substr(0, dot), field = key.substr(dot + 1);
      const TypeInfo* type = Registry::get().find(type_name);
      Component* c = nullptr;
      for (const auto& comp : o.components())
        if (comp->type() == type) c = comp.get();
      if (!c) throw SceneError(where(file, path + "." + key) + ": the object has no " + type_name);
      pending_.push_back({c, type, json{{field, value}}, path + "." + key, scope, file});
    }
  }

  std::filesystem::path root_file_;
  std::unordered_map<std::string, Object*> ids_;
  std::vector<PendingFields> pending_;
  int anonymous_ = 0;

 public:
  friend SceneContent build_scene(const json&, const std::filesystem::path&);
};

}  // namespace

json parse_json_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SceneError(file.string() + ": cannot open the file");
  std::stringstream buf;
  buf << in.rdbuf();
  const std::string text = buf.str();
  try {
    return json::parse(text);
  } catch (const json::parse_error& e) {
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i < e.byte && i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    std::string what = e.what();
    auto pos = what.find("parse error");
    throw SceneError(file.string() + ":" + std::to_string(line) + ":" + std::to_string(col) + ": malformed JSON (" +
                     (pos == std::string::npos ? what : what.substr(pos)) + ")");
  } catch (const json::out_of_range& e) {
    // A number too large for a double ("1e400") is reported without a position.
    throw SceneError(file.string() + ": malformed JSON (" + e.what() + ")");
  }
}

SceneContent build_scene(const json& doc, const std::filesystem::path& file) {
  if (!doc.is_object()) throw SceneError(where(file, "") + ": expected a scene object with \"objects\"");
  for (const auto& [k, v] : doc.items())
    if (k != "name" && k != "materials" && k != "renderSettings" && k != "prefabs" && k != "objects")
      throw SceneError(where(file, k) + ": unknown key (expected name, materials, renderSettings, prefabs, objects)");
  if (doc.contains("name") && !doc["name"].is_string()) throw SceneError(where(file, "name") + ": expected a string");
  SceneContent out;
  out.name = doc.value("name", file.stem().string());
  if (doc.contains("materials")) {
    try {
      MaterialLibrary::get().load(doc["materials"]);
    } catch (const FieldError& e) {
      throw SceneError(file.string() + ": " + e.what());
    }
  }
  Builder b(file);
  for (const char* section : {"prefabs", "objects"}) {
    if (!doc.contains(section)) continue;
    const json& list = doc[section];
    if (!list.is_array()) throw SceneError(where(file, section) + ": expected an array");
    auto& target = std::string(section) == "prefabs" ? out.prefabs : out.roots;
    for (std::size_t i = 0; i < list.size(); ++i)
      target.push_back(b.object(list[i], file, std::string(section) + "[" + std::to_string(i) + "]", "", 0));
  }
  b.resolve_all();
  if (doc.contains("renderSettings")) {
    const json& rs = doc["renderSettings"];
    if (!rs.is_object()) throw SceneError(where(file, "renderSettings") + ": expected an object");
    out.render_settings = rs;
  }
  return out;
}

SceneContent load_scene_file(const std::filesystem::path& file) { return build_scene(parse_json_file(file), file); }

std::unique_ptr<Object> clone_object(const Object& source) {
  std::unordered_map<const Object*, Object*> remap;
  std::vector<std::pair<Component*, const Component*>> pairs;
  auto copy_tree = [&](auto&& self, const Object& src) -> std::unique_ptr<Object> {
    auto o = std::make_unique<Object>(src.name());
    remap[&src] = o.get();
    o->set_tag(src.tag());
    o->set_active(src.active_self());
    o->set_local_position(src.local_position());
    o->set_local_rotation(src.local_rotation());
    o->set_local_scale(src.local_scale());
    for (const auto& c : src.components()) {
      const TypeInfo* t = c->type();
      if (!t || !t->create) continue;  // unregistered components cannot be copied
      Component& nc = o->attach(t->create());
      pairs.emplace_back(&nc, c.get());
    }
    for (const auto& ch : src.children()) o->add_child(self(self, *ch));
    return o;
  };
  auto root = copy_tree(copy_tree, source);
  ValueContext ctx;
  ctx.remap = &remap;
  for (auto& [dst, src] : pairs)
    for (const auto& f : src->type()->fields) f.copy(*dst, *src, ctx);
  return root;
}

}  // namespace br
