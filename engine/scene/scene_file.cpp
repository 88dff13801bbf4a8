// The scene-file loader: two passes (build objects and ids, then set fields and resolve
// references), so references may point forward; nothing is kept when any step fails.
#include "engine/scene/scene_file.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

namespace br {
namespace {

// Builds the prefix the loader's errors share, such as "menu.json: objects[0].id". An empty path
// means the whole document, shown as "(document)". Callers pass the file the text stands in, so an
// error inside a template names the template.
std::string where(const std::filesystem::path& file, const std::string& path) {
  return file.string() + ": " + (path.empty() ? "(document)" : path);
}

// Every key an authored object may hold, and where: in a plain object, in a template
// instance, in an instance's override of one of its children.
struct ObjectKey {
  const char* name;
  bool plain, instance, override_entry;
};
// The override column leaves out "id", so an overridden child keeps the id its template gave it.
// "components" and "children" are barred from instances, which can therefore change what the
// template holds but not add to it. "template" is marked plain only for the sake of the
// expected-keys message: object() hands such objects to instance() before the plain check runs.
constexpr ObjectKey kObjectKeys[] = {
    {"id", true, true, false},           {"name", true, true, true},        {"tag", true, true, true},
    {"active", true, true, true},        {"position", true, true, true},    {"rotation", true, true, true},
    {"scale", true, true, true},         {"components", true, false, false}, {"children", true, false, false},
    {"template", true, true, false},     {"set", false, true, true},        {"overrides", false, true, false},
};

// Throws naming the first key that may not stand where `allowed` says.
void check_keys(const json& j, bool ObjectKey::*allowed, const std::filesystem::path& file, const std::string& path,
                const std::string& context) {
  for (const auto& [k, v] : j.items()) {
    bool known = false;
    std::string expected;
    // The loop does not stop at a match, because the error message needs the full list of allowed
    // keys, and that list is built in the same pass.
    for (const ObjectKey& key : kObjectKeys) {
      if (!(key.*allowed)) continue;
      known = known || k == key.name;
      expected += (expected.empty() ? "" : ", ") + std::string(key.name);
    }
    if (!known) throw SceneError(where(file, path) + ": unknown key '" + k + "'" + context + " (expected " + expected + ")");
  }
}

// The path of the first value nested deeper than kMaxJsonDepth, built on the way back out;
// the walk itself goes no deeper than the limit.
bool too_deep(const json& j, int depth, std::string& path) {
  // The document itself is depth 0, so a value at depth 128 passes and one at 129 is reported.
  // Scalars count as a level too.
  if (depth > kMaxJsonDepth) return true;
  if (j.is_array()) {
    for (std::size_t i = 0; i < j.size(); ++i)
      if (too_deep(j[i], depth + 1, path)) {
        path.insert(0, "[" + std::to_string(i) + "]");
        return true;
      }
  } else if (j.is_object()) {
    for (const auto& [k, v] : j.items())
      if (too_deep(v, depth + 1, path)) {
        // Each caller puts its own step in front of what the deeper call left. For a value under
        // objects, index 2, key "x", the path grows from ".x" to "[2].x" to ".objects[2].x", and
        // check_depth then drops the leading dot.
        path.insert(0, "." + k);
        return true;
      }
  }
  return false;
}

void check_depth(const json& doc, const std::filesystem::path& file) {
  std::string path;
  if (!too_deep(doc, 0, path)) return;
  if (!path.empty() && path[0] == '.') path.erase(0, 1);
  throw SceneError(where(file, path) + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
}

// A template's file: relative to the including file and below its folder, so a scene
// reads only its own content.
std::filesystem::path template_file(const json& name, const std::filesystem::path& file, const std::string& path) {
  if (!name.is_string() || name.get<std::string>().empty())
    throw SceneError(where(file, path) + ": expected a file path");
  const std::filesystem::path rel(name.get<std::string>());
  // Two tests, because on Windows a path can have one part without the other: "C:a.json" has a
  // root name but no root directory, and "/a.json" the reverse. Either one would make the join
  // below discard or bypass the including file's folder.
  if (rel.has_root_name() || rel.has_root_directory())
    throw SceneError(where(file, path) + ": a template path must be relative to the scene's folder, not absolute");
  // Whole path parts are compared, so a file named "a..b.json" passes, while "sub/../b.json" is
  // refused even though it would end up inside the folder.
  for (const auto& part : rel)
    if (part == "..") throw SceneError(where(file, path) + ": a template path may not leave the scene's folder ('..')");
  return file.parent_path() / rel;
}

Vec3 read_vec(const json& j, const std::filesystem::path& file, const std::string& path) {
  Vec3 v;
  try {
    // A vector holds no references or material names, so an empty context is enough and this can
    // run in the first pass, before any id is resolved.
    FieldTraits<Vec3>::from_json(v, j, ValueContext{});
  } catch (const FieldError& e) {
    throw SceneError(where(file, path) + ": " + e.what());
  }
  return v;
}

// Material names resolve to the scene's own materials first, then to those already known.
ValueContext::FindMaterial layered(const MaterialLibrary& own, const MaterialLibrary& known) {
  // Both libraries are captured by reference and must outlive the returned function. build_scene()
  // meets this by using it only while its own SceneContent and the caller's library are alive.
  return [&own, &known](const std::string& name) {
    MaterialRef m = own.find(name);
    return m ? m : known.find(name);
  };
}

// One component's field values, kept from the first pass until resolve_all() sets them. The file
// and path travel along so that an error found late still points at the place where the value was
// written.
struct PendingFields {
  Component* component;
  const TypeInfo* type;
  json values;          // object of field -> value
  std::string path;     // JSON path of the component
  // Ends in "/" when it is not empty, so an id can be appended directly. It is empty for text that
  // stands in the scene file itself.
  std::string scope;    // template-instance id prefix for local references
  std::filesystem::path file;
};

// Holds the state both passes share. Call object() for every root first, then resolve_all() once.
// The id table and the pending list point into the trees that object() returns, so the caller must
// keep those trees alive until resolve_all() is done.
class Builder {
 public:
  Builder(const std::filesystem::path& file, ValueContext::FindMaterial find_material)
      : folder_(real_path(file).parent_path()), find_material_(std::move(find_material)) {}

  std::unique_ptr<Object> object(const json& j, const std::filesystem::path& file, const std::string& path,
                                 const std::string& scope, int depth) {
    // Steps into children and into templates both add one. Child nesting in the scene document
    // alone cannot get here: an object at depth d sits at JSON level 2 + 2d, and check_depth()
    // stops at 128, so d stays at 63 or less. It takes templates to go further, and a template
    // that includes itself ends here instead of exhausting the stack.
    if (depth > 64) throw SceneError(where(file, path) + ": templates nest too deep (a template includes itself?)");
    if (!j.is_object()) throw SceneError(where(file, path) + ": expected an object");
    if (j.contains("template")) return instance(j, file, path, scope, depth);
    // Counted after the template branch, so an instance adds what its template expands to and
    // nothing for itself: two instances of a three-object template count as six.
    if (++objects_ > kMaxSceneObjects)
      throw SceneError(where(file, path) + ": the scene expands to more than " + std::to_string(kMaxSceneObjects) +
                       " objects (templates copying templates?)");
    check_keys(j, &ObjectKey::plain, file, path, "");
    auto o = std::make_unique<Object>();
    std::string id;
    if (j.contains("id")) {
      if (!j["id"].is_string() || j["id"].get<std::string>().empty())
        throw SceneError(where(file, path + ".id") + ": expected a non-empty string");
      id = j["id"].get<std::string>();
      // Ids are stored with their scope in front. The id "hinge" in a template used by instance
      // "door" becomes "door/hinge", so a second instance with another id does not clash with it.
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
    // Entries run in the order they were queued, and later writes to a field win. Overrides depend
    // on this, so the list must not be sorted or regrouped.
    for (auto& p : pending_) {
      ValueContext ctx;
      ctx.find_material = find_material_;
      ctx.resolve = [&](const std::string& id) -> Object* {
        if (!p.scope.empty()) {
          // The instance's own ids come first, so "hinge" written in a template finds "door/hinge"
          // before any scene object called "hinge". Failing that, the id is looked up as written,
          // which lets a template refer to objects of the scene. Enclosing scopes in between are
          // not tried.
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
      // The id serves as the name only while the name is still the default "Object". An instance
      // therefore keeps a name its template set, and the scope prefix never shows up in the name.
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
    // A copy without "type", because resolve_all() treats each remaining key as a field and would
    // reject "type" unless the component had a field of that name.
    json values = j;
    values.erase("type");
    pending_.push_back({&c, type, std::move(values), path, scope, file});
  }

  std::unique_ptr<Object> instance(const json& j, const std::filesystem::path& file, const std::string& path,
                                   const std::string& scope, int depth) {
    check_keys(j, &ObjectKey::instance, file, path, " in a template instance");
    std::filesystem::path tfile = template_file(j["template"], file, path + ".template");
    // This reference stays valid while object() below loads further templates, because inserting
    // into a std::map does not move its elements. A container that relocates its values would
    // break the recursion.
    const json& tdoc = template_document(tfile, file, path + ".template");
    std::string id = j.contains("id") && j["id"].is_string() ? j["id"].get<std::string>() : "";
    // An instance without an id gets a numbered scope such as "#1/". Scopes nest: an instance
    // "lock" inside "door" gives its contents the prefix "door/lock/".
    std::string inner_scope = scope + (id.empty() ? "#" + std::to_string(++anonymous_) : id) + "/";
    auto o = object(tdoc, tfile, "", inner_scope, depth + 1);
    if (!id.empty()) {
      // The root goes under the instance's id in the outer scope, where the including file can
      // refer to it. If the template gave its root an id, that scoped entry stays in the table as
      // well, so references from inside the template still find the same object.
      register_id(scope + id, *o, file, path + ".id");
      o->set_id(scope + id);
    }
    json identity = j;
    identity.erase("id");
    apply_identity(*o, identity, file, path, id);
    // Runs after object() has queued the template's own fields, so these values are set later and
    // win. They take the outer scope, not inner_scope, because they are written in the including
    // file and their ids are meant as that file uses them.
    if (j.contains("set")) override_fields(*o, j["set"], file, path + ".set", scope);
    if (j.contains("overrides")) {
      if (!j["overrides"].is_object()) throw SceneError(where(file, path + ".overrides") + ": expected an object");
      for (const auto& [child_path, ov] : j["overrides"].items()) {
        std::string p = path + ".overrides." + child_path;
        Object* target = o->find(child_path);
        if (!target) throw SceneError(where(file, p) + ": the template has no child '" + child_path + "'");
        if (!ov.is_object()) throw SceneError(where(file, p) + ": expected an object");
        check_keys(ov, &ObjectKey::override_entry, file, p, " in an override");
        json ident = ov;
        ident.erase("set");
        // An empty id is passed so that a child without a "name" in its override keeps the name it
        // has.
        apply_identity(*target, ident, file, p, "");
        if (ov.contains("set")) override_fields(*target, ov["set"], file, p + ".set", scope);
      }
    }
    return o;
  }

  // Each template file is read once per scene, however many instances it has.
  const json& template_document(const std::filesystem::path& tfile, const std::filesystem::path& file,
                                const std::string& path) {
    auto it = templates_.find(tfile);
    if (it != templates_.end()) return it->second;
    // The name stays below the folder; so must the file it names once links are followed.
    const auto real = real_path(tfile);
    // Compared part by part rather than as text: with the folder "/game/scenes", the path
    // "/game/scenes2/a.json" differs at the third part and is refused, though it begins with the
    // same characters. The folder is always the scene file's, even for a template included by
    // another template.
    if (std::mismatch(folder_.begin(), folder_.end(), real.begin(), real.end()).first != folder_.end())
      throw SceneError(where(file, path) + ": a template path may not leave the scene's folder (through a link)");
    try {
      return templates_.emplace(tfile, parse_json_file(tfile)).first->second;
    } catch (const SceneError& e) {
      // Puts the place of the "template" key in front of the template's own error, so a nested
      // failure reads as a chain from the scene file down to the broken file.
      throw SceneError(where(file, path) + ": " + e.what());
    }
  }

  // "Type.field": value pairs applied after the template's own values.
  void override_fields(Object& o, const json& set, const std::filesystem::path& file, const std::string& path,
                       const std::string& scope) {
    if (!set.is_object()) throw SceneError(where(file, path) + ": expected {\"Type.field\": value}");
    for (const auto& [key, value] : set.items()) {
      auto dot = key.find('.');
      if (dot == std::string::npos) throw SceneError(where(file, path + "." + key) + ": expected \"Type.field\"");
      // Split at the first dot: "Light.color" gives the type "Light" and the field "color".
      // Whether the field exists is checked later, in resolve_all().
      std::string type_name = key.substr(0, dot), field = key.substr(dot + 1);
      const TypeInfo* type = Registry::get().find(type_name);
      Component* c = nullptr;
      // There is no early exit, so among several components of the same type the last one in the
      // list receives the value.
      for (const auto& comp : o.components())
        if (comp->type() == type) c = comp.get();
      if (!c) throw SceneError(where(file, path + "." + key) + ": the object has no " + type_name);
      pending_.push_back({c, type, json{{field, value}}, path + "." + key, scope, file});
    }
  }

  // weakly_canonical follows links in the part of the path that exists and keeps the rest, so a
  // missing template passes through here and is reported by parse_json_file(). On an error the
  // path is only tidied as text.
  static std::filesystem::path real_path(const std::filesystem::path& p) {
    std::error_code ec;
    auto real = std::filesystem::weakly_canonical(std::filesystem::absolute(p, ec), ec);
    return ec ? p.lexically_normal() : real;
  }

  std::filesystem::path folder_;  // of the scene file, links followed
  ValueContext::FindMaterial find_material_;
  std::unordered_map<std::string, Object*> ids_;
  std::vector<PendingFields> pending_;
  std::map<std::filesystem::path, json> templates_;
  std::size_t objects_ = 0;
  // One counter for the whole scene, not one per scope, so each anonymous instance gets a number
  // of its own.
  int anonymous_ = 0;
};

RenderSettings read_render_settings(const json& j, const std::filesystem::path& file,
                                    const ValueContext::FindMaterial& find_material) {
  if (!j.is_object()) throw SceneError(where(file, "renderSettings") + ": expected an object");
  RenderSettings rs;
  ValueContext ctx;
  ctx.find_material = find_material;
  // A key that is absent leaves the default from RenderSettings in place. The type of the member
  // passed in selects the FieldTraits that reads it.
  auto read = [&](const char* key, auto& value) {
    if (!j.contains(key)) return;
    try {
      FieldTraits<std::remove_reference_t<decltype(value)>>::from_json(value, j[key], ctx);
    } catch (const FieldError& e) {
      throw SceneError(where(file, std::string("renderSettings.") + key) + ": " + e.what());
    }
  };
  read("skybox", rs.skybox);
  read("ambient", rs.ambient);
  read("fog", rs.fog);
  read("fogColor", rs.fog_color);
  read("fogDensity", rs.fog_density);
  return rs;
}

}  // namespace

json parse_json_file(const std::filesystem::path& file) {
  // Checked before reading: a device or a huge file is refused without touching its bytes.
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (ec || !std::filesystem::exists(status)) throw SceneError(file.string() + ": cannot open the file");
  if (!std::filesystem::is_regular_file(status)) throw SceneError(file.string() + ": not a regular file");
  const auto size = std::filesystem::file_size(file, ec);
  // A file of exactly 8388608 bytes (8 << 20) is accepted; one byte more is refused. The shift
  // back by 20 turns the limit into the 8 shown in the message.
  if (ec || size > kMaxContentFileBytes)
    throw SceneError(file.string() + ": larger than " + std::to_string(kMaxContentFileBytes >> 20) + " MB");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SceneError(file.string() + ": cannot open the file");
  std::stringstream buf;
  buf << in.rdbuf();
  const std::string text = buf.str();
  try {
    json doc = json::parse(text);
    // Throws a SceneError, which neither handler below catches, so its message with the JSON path
    // reaches the caller unchanged.
    check_depth(doc, file);
    return doc;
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
    // The library's message starts with a tag like "[json.exception.parse_error.101]". The search
    // text has a space where the tag has an underscore, so it skips the tag and keeps the readable
    // part; if it is not found, the whole message is used.
    auto pos = what.find("parse error");
    throw SceneError(file.string() + ":" + std::to_string(line) + ":" + std::to_string(col) + ": malformed JSON (" +
                     (pos == std::string::npos ? what : what.substr(pos)) + ")");
  } catch (const json::out_of_range& e) {
    // A number too large for a double ("1e400") is reported without a position.
    throw SceneError(file.string() + ": malformed JSON (" + e.what() + ")");
  }
}

SceneContent build_scene(const json& doc, const std::filesystem::path& file, const MaterialLibrary& known) {
  // Repeated here because a caller may pass a document that did not come through
  // parse_json_file(), and the code below relies on the limit for its recursion.
  check_depth(doc, file);
  if (!doc.is_object()) throw SceneError(where(file, "") + ": expected a scene object with \"objects\"");
  for (const auto& [k, v] : doc.items())
    if (k != "name" && k != "materials" && k != "renderSettings" && k != "prefabs" && k != "objects")
      throw SceneError(where(file, k) + ": unknown key (expected name, materials, renderSettings, prefabs, objects)");
  if (doc.contains("name") && !doc["name"].is_string()) throw SceneError(where(file, "name") + ": expected a string");
  SceneContent out;
  // Without a "name", the file name minus its extension is used: "levels/menu.json" gives "menu".
  out.name = doc.value("name", file.stem().string());
  if (doc.contains("materials")) {
    try {
      out.materials.load(doc["materials"]);
    } catch (const FieldError& e) {
      throw SceneError(file.string() + ": " + e.what());
    }
  }
  const auto find_material = layered(out.materials, known);
  // One Builder serves both sections, so prefabs and objects share a single set of ids: a scene
  // object can refer to a prefab by id, and the same id in both is a duplicate.
  Builder b(file, find_material);
  for (const char* section : {"prefabs", "objects"}) {
    if (!doc.contains(section)) continue;
    const json& list = doc[section];
    if (!list.is_array()) throw SceneError(where(file, section) + ": expected an array");
    auto& target = std::string(section) == "prefabs" ? out.prefabs : out.roots;
    for (std::size_t i = 0; i < list.size(); ++i)
      target.push_back(b.object(list[i], file, std::string(section) + "[" + std::to_string(i) + "]", "", 0));
  }
  // Must come after both sections are built, since a field may name an object that appears later
  // in the file or in the other section.
  b.resolve_all();
  if (doc.contains("renderSettings")) out.render_settings = read_render_settings(doc["renderSettings"], file, find_material);
  return out;
}

SceneContent load_scene_file(const std::filesystem::path& file, const MaterialLibrary& known) {
  return build_scene(parse_json_file(file), file, known);
}

std::unique_ptr<Object> clone_object(const Object& source) {
  // Filled while the tree is copied and read only afterwards. Fields are copied in a second step
  // because a component may refer to an object whose copy does not exist yet when that component
  // is created.
  std::unordered_map<const Object*, Object*> remap;
  std::vector<std::pair<Component*, const Component*>> pairs;
  auto copy_tree = [&](auto&& self, const Object& src) -> std::unique_ptr<Object> {
    auto o = std::make_unique<Object>(src.name());
    // The id is not carried over to the copy.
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
