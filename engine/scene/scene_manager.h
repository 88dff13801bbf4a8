// Scenes by name and build index. A load requested during a frame happens at that frame's
// end: the new file is built first, and only if it is sound are the old scene's objects
// (all but those kept across loads) replaced. Reloading the active scene starts it afresh.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/scene/scene_file.h"

namespace br {

class SceneManager : public FrameStage {
 public:
  struct Entry {
    std::string name;
    std::filesystem::path file;
  };

  explicit SceneManager(World& world);
  ~SceneManager() override;

  // Build list: entry i has build index i.
  void set_build_list(std::vector<Entry> scenes);
  // Reads {"scenes": ["boot.json", ...]} (paths relative to the list file); names come from
  // each scene file's "name". Throws SceneError.
  void load_build_list(const std::filesystem::path& list_file);
  const std::vector<Entry>& build_list() const { return scenes_; }

  // Requests; both log and ignore an unknown scene.
  void load(const std::string& name);
  void load(int build_index);
  bool load_pending() const { return pending_.has_value(); }
  // Loads at once, outside a frame (start-up and tests). Throws SceneError.
  void load_now(int build_index);

  const std::string& active_name() const { return active_name_; }
  int active_index() const { return active_index_; }

  // Every scene of the build list built (not started), so a broken file stops the game
  // before it starts. Throws SceneError naming the first broken file.
  void validate_all() const;

  void end_of_frame(World& world) override;

  // Copies a scene object or prefab into the active scene.
  Object& instantiate(const Object& source, Vec3 position, Quat rotation, Object* parent = nullptr);

 private:
  void replace_scene(int index);

  World& world_;
  std::vector<Entry> scenes_;
  std::optional<int> pending_;
  std::string active_name_;
  int active_index_ = -1;
  std::vector<std::unique_ptr<Object>> prefabs_;
};

}  // namespace br
