// Scene objects: name, tag, active flag, transform hierarchy and components.
// An object is active in the hierarchy when it and every parent are active. Children are
// owned by their parent, roots by the world; destruction is deferred to the frame's end.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/script.h"

namespace br {

class World;

class Object : public Tracked {
 public:
  explicit Object(std::string name = "Object");
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  static const char* kind_name() { return "scene object"; }

  // Identity
  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string t) { tag_ = std::move(t); }
  bool compare_tag(std::string_view t) const { return tag_ == t; }
  // Slash path from the scene root, e.g. "/Canvas/Panel".
  std::string path() const;

  // Activity
  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  void set_active(bool on);

  // Transform: local pose relative to the parent, world pose derived.
  Vec3 local_position() const { return local_position_; }
  Quat local_rotation() const { return local_rotation_; }
  Vec3 local_scale() const { return local_scale_; }
  void set_local_position(Vec3 p) {
    local_position_ = p;
    touch();
  }
  void set_local_rotation(Quat q) {
    local_rotation_ = q.normalized();
    touch();
  }
  void set_local_scale(Vec3 s) {
    local_scale_ = s;
    touch();
  }
  // Grows whenever this object's world pose may have changed (its own or a parent's
  // transform, or its parent), so followers skip the pose maths when nothing moved.
  std::uint64_t pose_stamp() const {
    std::uint64_t s = 0;
    for (const Object* o = this; o; o = o->parent_) s = o->pose_version_ > s ? o->pose_version_ : s;
    return s;
  }
  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossy_scale() const;
  void set_position(Vec3 world);
  void set_rotation(Quat world);
  Vec3 transform_point(Vec3 local) const;
  Vec3 forward() const { return rotation().forward(); }

  // Hierarchy
  Object* parent() const { return parent_; }
  Object& root();
  std::size_t child_count() const { return children_.size(); }
  // Checked: a missing child is a script fault.
  Object& child(std::size_t index) const;
  const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
  // Child by name, or a slash path of names; nullptr when absent.
  Object* find(std::string_view path) const;
  // Re-parents (nullptr: to the scene root), keeping the world pose unless told otherwise.
  void set_parent(Object* new_parent, bool keep_world_pose = true);
  bool is_descendant_of(const Object& other) const;
  int sibling_index() const;
  // Attaches a detached object as the last child.
  Object& add_child(std::unique_ptr<Object> child);
  // Walks this object and its descendants depth first, each parent before its children.
  // `fn` takes an Object& and returns nothing (visit all) or a Walk; visit() returns false
  // when the walk was stopped. The tree must not change while it is walked.
  enum class Walk { go_on, skip_children, stop };
  template <class F>
  bool visit(F&& fn);

  // Components
  template <class T, class... Args>
  T& add_component(Args&&... args);
  Component& attach(std::unique_ptr<Component> c);
  template <class T>
  T* get_component() const;
  template <class T>
  T* get_component_in_children() const;
  template <class T>
  std::vector<T*> get_components() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  World* world() const { return world_; }
  bool kept_across_loads() const { return persistent_; }
  bool destroy_pending() const { return destroy_pending_; }
  // Authored id in its scene file; empty for objects made at run time.
  const std::string& id() const { return id_; }
  void set_id(std::string id) { id_ = std::move(id); }

 private:
  friend class World;
  void touch();

  std::string name_;
  std::string tag_ = "Untagged";
  std::string id_;
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;
  bool persistent_ = false;
  bool destroy_pending_ = false;
  Vec3 local_position_{};
  Quat local_rotation_{};
  Vec3 local_scale_{1, 1, 1};
  std::uint64_t pose_version_ = 0;
  Object* parent_ = nullptr;
  World* world_ = nullptr;
  std::vector<std::unique_ptr<Object>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

// Sets the type record and per-frame flags of a new component.
void prepare_component(Component& c, const std::type_info& type);

template <class T, class... Args>
T& Object::add_component(Args&&... args) {
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *c;
  if constexpr (std::is_base_of_v<Script, T>) configure_script(ref);
  prepare_component(ref, typeid(T));
  attach(std::move(c));
  return ref;
}

template <class T>
T* Object::get_component() const {
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class F>
bool Object::visit(F&& fn) {
  if constexpr (std::is_void_v<std::invoke_result_t<F&, Object&>>) {
    fn(*this);
  } else {
    const Walk next = fn(*this);
    if (next == Walk::stop) return false;
    if (next == Walk::skip_children) return true;
  }
  for (const auto& ch : children_)
    if (!ch->visit(fn)) return false;
  return true;
}

template <class T>
T* Object::get_component_in_children() const {
  if (auto* t = get_component<T>()) return t;
  for (const auto& ch : children_)
    if (auto* t = ch->get_component_in_children<T>()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Object::get_components() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

}  // namespace br
