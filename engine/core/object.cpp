// Scene objects: transforms, hierarchy and component attachment. Lifecycle calls go
// through the world so the rules live in one place.
#include "engine/core/object.h"

#include <algorithm>

#include "engine/core/world.h"

namespace br {

// Implements the scene tree: each object stores a local pose, and world poses are worked out on
// request by recursing through the parents. Changes to the tree, activity or components first
// update the object's own data, then call the world, which applies the lifecycle rules. Pose
// changes also advance a version number that pose_stamp() reads.
Object::Object(std::string name) : name_(std::move(name)) {}
Object::~Object() = default;

std::string Object::path() const {
  std::string p;
  for (const Object* o = this; o; o = o->parent_) p.insert(0, "/" + o->name_);
  return p;
}

// The clock is shared by the world because pose_stamp() takes the highest version up the chain.
// With separate counters, a parent going from 3 to 4 above a child at 7 would leave the child's
// stamp at 7 and hide the move.
void Object::touch() { pose_version_ = world_ ? ++world_->pose_clock_ : pose_version_ + 1; }

void Object::set_active(bool on) {
  if (active_self_ == on) return;
  active_self_ = on;
  if (world_) world_->update_activity(*this);
}

Vec3 Object::position() const {
  if (!parent_) return local_position_;
  return parent_->transform_point(local_position_);
}

Quat Object::rotation() const {
  if (!parent_) return local_rotation_;
  return (parent_->rotation() * local_rotation_).normalized();
}

Vec3 Object::lossy_scale() const {
  if (!parent_) return local_scale_;
  // Scales multiply per axis, ignoring any rotation between the levels.
  return br::scale(parent_->lossy_scale(), local_scale_);
}

Vec3 Object::transform_point(Vec3 local) const {
  return position() + rotation().rotate(br::scale(lossy_scale(), local));
}

void Object::set_position(Vec3 world) {
  touch();
  if (!parent_) {
    local_position_ = world;
    return;
  }
  // Undoes transform_point() in reverse order: offset, rotation, then scale. Under an unrotated
  // parent at x = 10 with scale 2, world x = 14 becomes local 2.
  Vec3 rel = parent_->rotation().inverse().rotate(world - parent_->position());
  Vec3 s = parent_->lossy_scale();
  // An axis scaled to zero can't be inverted, so its local coordinate becomes 0.
  local_position_ = {s.x != 0 ? rel.x / s.x : 0, s.y != 0 ? rel.y / s.y : 0, s.z != 0 ? rel.z / s.z : 0};
}

void Object::set_rotation(Quat world) {
  touch();
  local_rotation_ = parent_ ? (parent_->rotation().inverse() * world).normalized() : world.normalized();
}

Object& Object::root() {
  Object* o = this;
  while (o->parent_) o = o->parent_;
  return *o;
}

Object& Object::child(std::size_t index) const {
  if (index >= children_.size())
    throw_fault("child " + std::to_string(index) + " of '" + name_ + "' does not exist (it has " +
                std::to_string(children_.size()) + ")");
  return *children_[index];
}

// Takes one name per pass and picks the first child that matches it. Empty parts are skipped, so
// "/A//B" equals "A/B" and is still relative to this object; an empty path returns the object
// itself.
Object* Object::find(std::string_view path) const {
  const Object* cur = this;
  while (!path.empty() && cur) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty()) continue;
    const Object* next = nullptr;
    for (const auto& ch : cur->children_)
      if (ch->name_ == part) {
        next = ch.get();
        break;
      }
    cur = next;
  }
  return const_cast<Object*>(cur);
}

bool Object::is_descendant_of(const Object& other) const {
  for (const Object* o = parent_; o; o = o->parent_)
    if (o == &other) return true;
  return false;
}

int Object::sibling_index() const {
  // Roots have no parent list to be counted in, so they report -1.
  if (!parent_) return -1;
  for (std::size_t i = 0; i < parent_->children_.size(); ++i)
    if (parent_->children_[i].get() == this) return static_cast<int>(i);
  return -1;
}

Object& Object::add_child(std::unique_ptr<Object> child) {
  Object& c = *child;
  c.parent_ = this;
  c.touch();
  children_.push_back(std::move(child));
  if (world_) {
    // The world must know the object before its activity is updated.
    world_->on_object_attached(c);
    world_->update_activity(c);
  }
  return c;
}

void Object::set_parent(Object* new_parent, bool keep_world_pose) {
  if (new_parent == parent_) return;
  // A cycle would cut the branch off from its owner and make the parent walks endless.
  if (new_parent == this || (new_parent && new_parent->is_descendant_of(*this)))
    throw_fault("cannot make '" + name_ + "' a child of its own descendant '" + new_parent->name_ + "'");
  // Read before the move, while the old parents still define the world pose.
  Vec3 wp = position();
  Quat wr = rotation();
  // Owns the object while it is in neither list; without it, erasing the entry would destroy the
  // object.
  std::unique_ptr<Object> self;
  auto take = [&](std::vector<std::unique_ptr<Object>>& list) {
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == this; });
    if (it != list.end()) {
      self = std::move(*it);
      list.erase(it);
    }
  };
  if (parent_)
    take(parent_->children_);
  else if (world_)
    take(world_->roots_);
  if (!self) throw_fault("object '" + name_ + "' is not owned by a parent or a scene");
  parent_ = new_parent;
  touch();
  if (new_parent)
    new_parent->children_.push_back(std::move(self));
  else
    world_->roots_.push_back(std::move(self));
  // Only position and rotation are restored; the local scale stays, so the world scale may change.
  if (keep_world_pose) {
    set_position(wp);
    set_rotation(wr);
  }
  // Comes last, since the new parents may differ in activity.
  if (world_) world_->update_activity(*this);
}

Component& Object::attach(std::unique_ptr<Component> c) {
  Component& ref = *c;
  ref.object_ = this;
  components_.push_back(std::move(c));
  if (world_) {
    world_->register_component(ref);
    // On an inactive object the component is only registered and not woken here.
    if (active_in_hierarchy_) world_->wake_and_enable(ref);
  }
  return ref;
}

}  // namespace br
