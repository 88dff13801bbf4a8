// Components attach behaviour and data to scene objects. Behaviours add an enabled flag.
// Hooks, in the order an object meets them: awake (first time active in the hierarchy),
// enable, disable, destroy. Scripts (script.h) add start, updates and physics reports.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/core/fault.h"

namespace br {

class Object;
class World;
struct TypeInfo;
struct KeptFields;  // authored values that no code reads (engine/scene/registry.h)
void delete_kept_fields(KeptFields* k);

class Component : public Tracked {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  static const char* kind_name() { return "component"; }

  Object& object() const { return *object_; }
  // Kept on the component so per-frame code reaches the world without touching the object.
  World* world() const { return world_; }
  const TypeInfo* type() const { return type_; }
  std::string type_name() const;

  // The component counts as switched on (behaviours: its enabled flag).
  virtual bool is_enabled() const { return true; }
  // True while the component is enabled on an object active in the hierarchy.
  bool is_live() const { return live_; }
  bool has_awoken() const { return awoken_; }

 protected:
  // Awake: the object is active in the hierarchy for the first time. Other components of the
  // object exist; other objects of the scene may not have awoken yet.
  virtual void on_awake() {}
  virtual void on_enable() {}
  virtual void on_disable() {}
  virtual void on_destroy() {}

 private:
  friend class Object;
  friend class World;
  friend class Behaviour;
  friend void prepare_component(Component& c, const std::type_info& type);
  friend KeptFields& kept_fields(Component& c);
  friend const KeptFields* kept_fields(const Component& c);
  Object* object_ = nullptr;
  std::unique_ptr<KeptFields, void (*)(KeptFields*)> kept_{nullptr, delete_kept_fields};
  World* world_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool awoken_ = false;
  bool live_ = false;
};

class Behaviour : public Component {
 public:
  bool enabled() const { return enabled_; }
  bool is_enabled() const override { return enabled_; }
  void set_enabled(bool on);

 private:
  bool enabled_ = true;
};

}  // namespace br
