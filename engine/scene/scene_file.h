// Scene files: JSON documents of objects, components and references by id.
//
//   {"name": "MainMenu",
//    "materials": {"red": {"color": [1, 0, 0]}},             named materials (optional)
//    "renderSettings": {"skybox": "sky", "ambient": [r,g,b], "fog": false},   (optional)
//    "prefabs": [OBJECT...],   detached objects that scripts copy; referenced by id
//    "objects": [OBJECT...]}
//
//   OBJECT: {"id": "unique id" (optional; references use it), "name" (default: the id, or
//            "Object"), "tag" (default "Untagged"), "active" (default true),
//            "position" [x,y,z] (default 0), "rotation" [x,y,z] degrees (default 0),
//            "scale" [x,y,z] (default 1), "components": [{"type": "Name", field: value}],
//            "children": [OBJECT...]}
//   or a template instance: {"template": "path.json" (relative to the including file, below
//            its folder: no "..", no absolute path; a regular file),
//            the keys above to override the template's root, "set": {"Type.field": value},
//            "overrides": {"child/path": {name, tag, active, position, rotation, scale, set}}}. Ids inside a template
//            are local to each instance.
//
// Values: bool, numbers, strings, [x,y,z], colours [r,g,b(,a)], object references (id or
// null), component references (id of the object carrying it), material names, bound calls
// {"target","component","operation","argument"}, and arrays of these.
// A bad file is rejected whole: nothing of it is created or added to any library, and the
// error names the file, the line (for malformed JSON) or the JSON path, and what was expected.
#pragma once
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/render/components.h"
#include "engine/scene/registry.h"

namespace br {

// What one scene may ask of the loader: hostile files fail fast with a clear error instead
// of exhausting the stack, the memory or the clock.
inline constexpr int kMaxJsonDepth = 128;                       // arrays and objects nested
inline constexpr std::uintmax_t kMaxContentFileBytes = 8 << 20;  // per scene or template file
inline constexpr std::size_t kMaxSceneObjects = 100000;          // after template expansion

class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Objects of a scene file, built and wired but not yet in any world.
struct SceneContent {
  std::string name;
  std::vector<std::unique_ptr<Object>> roots;
  std::vector<std::unique_ptr<Object>> prefabs;
  MaterialLibrary materials;  // the file's own; fields may also name those of `known`
  RenderSettings render_settings;
};

// Reads and builds a scene file; throws SceneError. Material names resolve to the file's
// own materials first, then to `known`, which is left as it is.
SceneContent load_scene_file(const std::filesystem::path& file, const MaterialLibrary& known = {});
// Builds from an already parsed document; `file` names it in errors and anchors templates.
SceneContent build_scene(const json& doc, const std::filesystem::path& file, const MaterialLibrary& known = {});
// Reads a regular file of at most kMaxContentFileBytes and parses it, with line and column
// in the error; nesting beyond kMaxJsonDepth is refused with its JSON path.
json parse_json_file(const std::filesystem::path& file);

// A copy of `source` with its children, components and field values; references into the
// copied tree point at the copy. Not yet in a world.
std::unique_ptr<Object> clone_object(const Object& source);

}  // namespace br
