// PhysicsWorld: the physics stage of the frame. One Bullet dynamics world stepped at a fixed
// 0.02 s of game time; the Bullet objects behind rigid bodies and colliders; trigger and
// collision reports after each step. Depends on engine/core and Bullet (kept out of this header).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/math.h"
#include "engine/core/world.h"

class btDiscreteDynamicsWorld;
class btRigidBody;

namespace br {

class Collider;
class Rigidbody;

class PhysicsWorld : public FrameStage {
 public:
  static constexpr float kStep = 0.02f;
  // Enough steps for the longest frame the clock allows (1/3 s), so physics never falls
  // behind game time; more would only be a backlog.
  static constexpr int kMaxStepsPerFrame = 17;

  // Becomes `world`'s physics stage and service and takes in the bodies and colliders already
  // live. Construct it after the world and destroy it first.
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The physics world serving `w`, or nullptr.
  static PhysicsWorld* of(const World* w) { return w ? w->service<PhysicsWorld>() : nullptr; }

  // Steps as often as this frame's game time allows.
  void fixed_update(World&) override;
  // One fixed step with its reports.
  void step();

  // Reports through the same delivery as real contacts: the scripts on both colliders'
  // objects (and on their rigid bodies' objects) hear of the other collider.
  void report_trigger(Collider& marker, Collider& by);
  void report_trigger_exit(Collider& marker, Collider& by);
  void report_collision(Collider& hit, Collider& by);

  Vec3 gravity() const;
  void set_gravity(Vec3 g);

  // Bullet access for vehicle code. The body exists while its Rigidbody is live.
  btDiscreteDynamicsWorld& dynamics();
  btRigidBody* bullet_body(const Rigidbody& rb);

  // For tests and benchmarks.
  std::uint64_t steps() const { return steps_; }
  std::size_t contact_pairs() const;
  std::size_t collision_objects() const;

 private:
  friend class Rigidbody;
  friend class Collider;
  struct Impl;

  void add_body(Rigidbody& rb);
  void remove_body(Rigidbody& rb);
  void body_changed(Rigidbody& rb);
  void add_collider(Collider& c);
  void remove_collider(Collider& c);
  void refresh_collider(Collider& c);
  Vec3 velocity(const Rigidbody& rb) const;
  void set_velocity(Rigidbody& rb, Vec3 v);
  Vec3 angular_velocity(const Rigidbody& rb) const;
  void set_angular_velocity(Rigidbody& rb, Vec3 w);

  World& world_;
  std::unique_ptr<Impl> impl_;
  double accumulator_ = 0;
  std::uint64_t steps_ = 0;
};

}  // namespace br
