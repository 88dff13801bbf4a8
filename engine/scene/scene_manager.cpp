// Scene loading at frame boundaries, and copies of objects into the active scene.
#include "engine/scene/scene_manager.h"

#include "engine/core/log.h"
#include "engine/render/components.h"

namespace br {

// Registers this manager with the world as a stage and as a service; the destructor undoes both.
// The world is held by reference and must outlive the manager.
SceneManager::SceneManager(World& world) : world_(world) {
  world_.add_stage(this);
  world_.set_service<SceneManager>(this);
}

SceneManager::~SceneManager() {
  world_.remove_stage(this);
  world_.set_service<SceneManager>(nullptr);
}

void SceneManager::set_build_list(std::vector<Entry> scenes) { scenes_ = std::move(scenes); }

void SceneManager::load_build_list(const std::filesystem::path& list_file) {
  json doc = parse_json_file(list_file);
  if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
    throw SceneError(list_file.string() + ": expected {\"scenes\": [\"file.json\", ...]}");
  std::vector<Entry> out;
  for (std::size_t i = 0; i < doc["scenes"].size(); ++i) {
    const json& e = doc["scenes"][i];
    if (!e.is_string()) throw SceneError(list_file.string() + ": scenes[" + std::to_string(i) + "]: expected a file name");
    std::filesystem::path file = list_file.parent_path() / e.get<std::string>();
    json scene = parse_json_file(file);
    // A bad name is reported by the scene's own check; here it only must not throw.
    const bool named = scene.is_object() && scene.contains("name") && scene["name"].is_string();
    out.push_back({named ? scene["name"].get<std::string>() : file.stem().string(), file});
  }
  // Assigned only once every listed scene has been parsed, so a list with a broken entry leaves
  // the earlier list in use.
  scenes_ = std::move(out);
}

void SceneManager::load(const std::string& name) {
  for (std::size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i].name == name) {
      // Only notes the request; end_of_frame() carries it out. A later load() in the same frame
      // replaces it, and the first entry wins if two share a name.
      pending_ = static_cast<int>(i);
      return;
    }
  Log::error("scene '" + name + "' is not in the build list");
}

void SceneManager::load(int build_index) {
  if (build_index < 0 || static_cast<std::size_t>(build_index) >= scenes_.size()) {
    Log::error("no scene at build index " + std::to_string(build_index));
    return;
  }
  pending_ = build_index;
}

void SceneManager::end_of_frame(World&) {
  if (!pending_) return;
  int index = *pending_;
  // Cleared before the attempt, so a failing scene is not tried again each frame, and a load()
  // made while the new scene is being set up is kept for the next call.
  pending_.reset();
  try {
    replace_scene(index);
  } catch (const SceneError& e) {
    Log::error(std::string("scene load failed, the current scene stays: ") + e.what());
  }
}

void SceneManager::load_now(int build_index) {
  if (build_index < 0 || static_cast<std::size_t>(build_index) >= scenes_.size())
    throw SceneError("no scene at build index " + std::to_string(build_index));
  // Drops a waiting request, which would otherwise replace this scene at the end of the frame.
  pending_.reset();
  replace_scene(build_index);
}

void SceneManager::replace_scene(int index) {
  const Entry& e = scenes_[static_cast<std::size_t>(index)];
  MaterialLibrary& materials = MaterialLibrary::of(world_);
  SceneContent content = load_scene_file(e.file, materials);
  // Nothing of the new scene touches the world before here: it built whole.
  world_.clear_scene_objects();
  // Moving the list moves only the owning pointers, so references to prefabs resolved during
  // loading remain valid.
  prefabs_ = std::move(content.prefabs);
  materials.merge(content.materials);
  RenderSettings::of(world_) = std::move(content.render_settings);
  active_name_ = e.name;
  active_index_ = index;
  Log::info("scene loaded: " + e.name + " (build index " + std::to_string(index) + ")");
  // Adopted last, so that anything run by adopt() already finds the new prefabs, materials,
  // settings and scene name in place.
  for (auto& r : content.roots) world_.adopt(std::move(r));
}

void SceneManager::validate_all() const {
  // Each scene is fully built and then dropped without touching the world. The first bad file ends
  // the check with its SceneError.
  for (const auto& e : scenes_) load_scene_file(e.file, MaterialLibrary::of(world_));
}

Object& SceneManager::instantiate(const Object& source, Vec3 position, Quat rotation, Object* parent) {
  auto copy = clone_object(source);
  if (parent) {
    // Local pose from the world pose, before the copy wakes under its parent.
    Quat inv = parent->rotation().inverse();
    Vec3 s = parent->lossy_scale();
    Vec3 rel = inv.rotate(position - parent->position());
    // Undoes the parent's scale. With an unrotated parent at x = 10 and scale 2, a target of x =
    // 14 gives rel.x = 4 and a local x of 2. An axis with zero scale gets 0 to avoid dividing by
    // zero.
    copy->set_local_position({s.x != 0 ? rel.x / s.x : 0, s.y != 0 ? rel.y / s.y : 0, s.z != 0 ? rel.z / s.z : 0});
    copy->set_local_rotation(inv * rotation);
    return parent->add_child(std::move(copy));
  }
  copy->set_local_position(position);
  copy->set_local_rotation(rotation);
  return world_.adopt(std::move(copy));
}

}  // namespace br
