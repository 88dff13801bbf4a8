// The physics world's bookkeeping: which Bullet object holds each collider, the fixed step,
// pose hand-over between scene objects and Bullet, drag, and contact scanning.
// Colliders join at the next step (so a whole object tree settles first); they leave at once.
#include "engine/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <algorithm>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/physics/bullet_convert.h"
#include "engine/physics/bullet_memory.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision_groups.h"
#include "engine/physics/contact_delivery.h"
#include "engine/physics/contact_pairs.h"
#include "engine/physics/rigidbody.h"

namespace br {
namespace {

// Contact points a little apart still count as touching, so resting contacts do not flicker.
constexpr btScalar kContactSlop = 0.01f;

struct Entry {
  enum class Role { body, solid, trigger };
  Role role = Role::solid;
  Rigidbody* rb = nullptr;       // the body; for a trigger, the body it rides on
  Collider* solo = nullptr;      // solid and trigger entries
  std::vector<Collider*> parts;  // body: compound child index -> collider
  std::unique_ptr<btCollisionObject> object;
  std::unique_ptr<btCollisionShape> shape;
  std::vector<std::unique_ptr<btCollisionShape>> part_shapes;
  Vec3 pos{};  // pose last exchanged with the scene object
  Quat rot{};
  std::uint64_t stamp = ~std::uint64_t{0};  // the object's pose stamp when last exchanged
  bool dirty = true;
  bool was_kinematic = false;

  btRigidBody& rigid() const { return *static_cast<btRigidBody*>(object.get()); }
  Collider* collider_at(int index) const {
    if (role != Role::body) return solo;
    if (index >= 0 && static_cast<std::size_t>(index) < parts.size()) return parts[static_cast<std::size_t>(index)];
    return parts.size() == 1 ? parts[0] : nullptr;
  }
  Rigidbody* body() const { return rb; }
  bool dynamic() const { return role == Role::body && !rb->is_kinematic(); }
};

Vec3 collider_position(const Collider& c) { return c.object().transform_point(c.center()); }

}  // namespace

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};

  std::unordered_map<const Rigidbody*, std::unique_ptr<Entry>> bodies;
  std::unordered_map<const Collider*, std::unique_ptr<Entry>> solos;
  std::unordered_map<const Collider*, Entry*> placed;
  std::vector<Ref<Collider>> pending, placing;
  ContactPairs pairs;
  std::vector<ContactEvent> events;  // of one step; kept, so steps stop allocating
  std::vector<Ref<Script>> receivers;  // of the deliveries in progress (contact_delivery.h)
  std::vector<Entry*> riders;  // trigger entries that ride on a body
  // The pose clock after the last hand-over to the scene objects; ~0 before the first.
  std::uint64_t quiet_clock = ~std::uint64_t{0};

  Entry* body_entry(const Rigidbody* rb) {
    auto it = bodies.find(rb);
    return it == bodies.end() ? nullptr : it->second.get();
  }

  // ---- placing colliders ---------------------------------------------------------------

  void place(Collider& c) {
    Rigidbody* rb = c.attached_rigidbody();
    Entry* body = body_entry(rb);
    if (body && !c.is_trigger()) {
      body->parts.push_back(&c);
      body->dirty = true;
      placed[&c] = body;
      return;
    }
    auto e = std::make_unique<Entry>();
    e->role = c.is_trigger() ? Entry::Role::trigger : Entry::Role::solid;
    e->solo = &c;
    e->rb = body ? rb : nullptr;
    e->object = std::make_unique<btCollisionObject>();
    e->object->setUserPointer(e.get());
    build_solo(*e);
    if (e->rb) riders.push_back(e.get());
    placed[&c] = e.get();
    solos[&c] = std::move(e);
  }

  void build_solo(Entry& e) {
    e.stamp = ~std::uint64_t{0};
    Collider& c = *e.solo;
    btCollisionObject& o = *e.object;
    auto shape = c.make_shape(c.object().lossy_scale());
    o.setCollisionShape(shape.get());
    e.shape = std::move(shape);
    e.pos = collider_position(c);
    e.rot = c.object().rotation();
    o.setWorldTransform(to_bt(e.pos, e.rot));
    int group = collision_group::kStatic;
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (e.role == Entry::Role::trigger) {
      group = e.rb ? collision_group::kBodyTrigger : collision_group::kStaticTrigger;
      flags = (e.rb ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT) |
              btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    o.setCollisionFlags(flags);
    // Still things sleep so Bullet does not refresh their bounds every step; riders stay awake.
    o.forceActivationState(e.rb ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    dynamics.addCollisionObject(&o, group, collision_group::mask_of(group));
  }

  void drop_solo(const Collider& c) {
    auto it = solos.find(&c);
    if (it == solos.end()) return;
    std::erase(riders, it->second.get());
    dynamics.removeCollisionObject(it->second->object.get());
    solos.erase(it);
  }

  // Takes `c` out of the world without reports; true when it was placed.
  bool unplace(Collider& c) {
    auto it = placed.find(&c);
    if (it == placed.end()) return false;
    Entry* e = it->second;
    placed.erase(it);
    pairs.forget(c);
    if (e->role == Entry::Role::body) {
      std::erase(e->parts, &c);
      e->dirty = true;
    } else {
      drop_solo(c);
    }
    return true;
  }

  // ---- bodies --------------------------------------------------------------------------

  void rebuild_body(Entry& e) {
    e.stamp = ~std::uint64_t{0};
    btRigidBody& b = e.rigid();
    Rigidbody& rb = *e.rb;
    const Object& obj = rb.object();
    if (b.isInWorld()) dynamics.removeRigidBody(&b);

    const Vec3 origin = obj.position();
    const Quat facing = obj.rotation();
    const Quat inverse = facing.inverse();
    auto compound = std::make_unique<btCompoundShape>();
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<Collider*> kept;
    for (Collider* c : e.parts) {
      auto s = c->make_shape(c->object().lossy_scale());
      if (!s) continue;
      Vec3 local = inverse.rotate(collider_position(*c) - origin);
      Quat turn = (inverse * c->object().rotation()).normalized();
      compound->addChildShape(to_bt(local, turn), s.get());
      shapes.push_back(std::move(s));
      kept.push_back(c);
    }
    std::unique_ptr<btCollisionShape> shape;
    if (kept.empty())
      shape = std::make_unique<btEmptyShape>();
    else
      shape = std::move(compound);
    b.setCollisionShape(shape.get());
    e.shape = std::move(shape);
    e.part_shapes = std::move(shapes);
    e.parts = std::move(kept);

    int flags = b.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (rb.is_kinematic()) {
      b.setMassProps(0, btVector3(0, 0, 0));
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
      btVector3 inertia = btVector3(1, 1, 1) * rb.mass();
      if (!e.parts.empty()) e.shape->calculateLocalInertia(rb.mass(), inertia);
      b.setMassProps(rb.mass(), inertia);
    }
    b.setCollisionFlags(flags);
    b.updateInertiaTensor();
    if (rb.is_kinematic() || e.was_kinematic) {
      b.setLinearVelocity(btVector3(0, 0, 0));
      b.setAngularVelocity(btVector3(0, 0, 0));
    }
    e.was_kinematic = rb.is_kinematic();
    b.setDamping(0, 0);  // drag is ours: a fraction lost per second, not Bullet's curve
    b.setCenterOfMassTransform(to_bt(origin, facing));
    e.pos = origin;
    e.rot = facing;
    if (rb.use_gravity())
      b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    else
      b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    dynamics.addRigidBody(&b, collision_group::kBody, collision_group::mask_of(collision_group::kBody));
    if (!rb.use_gravity()) b.setGravity(btVector3(0, 0, 0));
    b.forceActivationState(rb.is_kinematic() || !rb.can_sleep() ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    b.setDeactivationTime(0);
    e.dirty = false;
  }

  // ---- the step ------------------------------------------------------------------------

  // Returns whether anything joined or changed shape: new Bullet objects, a start.
  bool sync() {
    bool changed = false;
    placing.swap(pending);
    for (auto& r : placing) {
      Collider* c = r.get();
      if (!c || !c->is_live() || !c->has_shape() || placed.count(c)) continue;
      place(*c);
      changed = true;
    }
    placing.clear();
    for (auto& [rb, e] : bodies)
      if (e->dirty) {
        rebuild_body(*e);
        changed = true;
      }
    return changed;
  }

  // Kinematic bodies and riding triggers follow their objects; a dynamic body whose object
  // was moved by a script is teleported; moved static colliders get new bounds. When the pose
  // clock has not moved since the last hand-over, only the riders (whose bodies that
  // hand-over moved) can be out of place, and the walk of every collider is skipped.
  void take_poses(const World& world) {
    if (world.pose_clock() == quiet_clock) {
      for (Entry* e : riders) take_pose(*e);
      return;
    }
    for (auto& [key, e] : bodies) {
      const Object& o = e->rb->object();
      const std::uint64_t stamp = o.pose_stamp();
      if (stamp == e->stamp) continue;
      e->stamp = stamp;
      Vec3 p = o.position();
      Quat q = o.rotation();
      if (p == e->pos && q == e->rot) continue;
      btRigidBody& b = e->rigid();
      if (e->rb->is_kinematic()) {
        btTransform t = to_bt(p, q);
        b.setWorldTransform(t);
        b.setInterpolationWorldTransform(t);
      } else {
        b.setCenterOfMassTransform(to_bt(p, q));
        b.activate(true);
      }
      e->pos = p;
      e->rot = q;
    }
    for (auto& [key, e] : solos) take_pose(*e);
  }

  void take_pose(Entry& e) {
    const Collider& c = *e.solo;
    const std::uint64_t stamp = c.object().pose_stamp();
    if (stamp == e.stamp) return;
    e.stamp = stamp;
    Vec3 p = collider_position(c);
    Quat q = c.object().rotation();
    if (p == e.pos && q == e.rot) return;
    e.object->setWorldTransform(to_bt(p, q));
    if (!e.rb) dynamics.updateSingleAabb(e.object.get());
    e.pos = p;
    e.rot = q;
  }

  void give_poses(const World& world) {
    for (auto& [key, e] : bodies) {
      Rigidbody& rb = *e->rb;
      if (rb.is_kinematic()) continue;
      btRigidBody& b = e->rigid();
      if (!b.isActive()) continue;
      const float keep = std::max(0.0f, 1.0f - rb.drag() * kStep);
      const float keep_turn = std::max(0.0f, 1.0f - rb.angular_drag() * kStep);
      if (keep != 1.0f) b.setLinearVelocity(b.getLinearVelocity() * keep);
      if (keep_turn != 1.0f) b.setAngularVelocity(b.getAngularVelocity() * keep_turn);
      const btTransform& t = b.getCenterOfMassTransform();
      Object& o = rb.object();
      o.set_position(from_bt(t.getOrigin()));
      o.set_rotation(from_bt(t.getRotation()));
      e->pos = o.position();
      e->rot = o.rotation();
    }
    quiet_clock = world.pose_clock();
  }

  void scan(std::vector<ContactEvent>& events) {
    pairs.begin_scan();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const int points = m->getNumContacts();
      if (points == 0) continue;
      auto* e0 = static_cast<Entry*>(m->getBody0()->getUserPointer());
      auto* e1 = static_cast<Entry*>(m->getBody1()->getUserPointer());
      if (!e0 || !e1) continue;
      if (e0->body() && e0->body() == e1->body()) continue;
      for (int j = 0; j < points; ++j) {
        const btManifoldPoint& pt = m->getContactPoint(j);
        if (pt.getDistance() > kContactSlop) continue;
        Collider* c0 = e0->collider_at(pt.m_index0);
        Collider* c1 = e1->collider_at(pt.m_index1);
        if (!c0 || !c1) continue;
        const bool trigger = c0->is_trigger() || c1->is_trigger();
        // Solid contacts count only when something is pushed: a dynamic body on one side.
        if (!trigger && !e0->dynamic() && !e1->dynamic()) continue;
        // A fixed order of hearing: the trigger first, or for a collision the side hit.
        const bool swap = trigger ? (c1->is_trigger() && !c0->is_trigger()) : (e0->dynamic() && !e1->dynamic());
        pairs.touch(swap ? *c1 : *c0, swap ? *c0 : *c1, trigger ? ContactKind::trigger : ContactKind::collision,
                    events);
      }
    }
    pairs.end_scan(events);
  }
};

// ---- PhysicsWorld ---------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>()) {
  bullet_memory::top_up();
  impl_->events.reserve(ContactPairs::kTypicalPairs);
  impl_->dynamics.setGravity(btVector3(0, -9.81f, 0));
  impl_->dynamics.setForceUpdateAllAabbs(false);
  world_.add_stage(this);
  world_.set_service<PhysicsWorld>(this);
  world_.for_each<Rigidbody>([this](Rigidbody& rb) {
    if (rb.is_live()) add_body(rb);
  });
  world_.for_each<Collider>([this](Collider& c) {
    if (c.is_live()) add_collider(c);
  });
}

PhysicsWorld::~PhysicsWorld() {
  world_.remove_stage(this);
  if (world_.service<PhysicsWorld>() == this) world_.set_service<PhysicsWorld>(nullptr);
  // Bullet's world walks its objects when it goes; ours must leave it first.
  for (auto& [c, e] : impl_->solos) impl_->dynamics.removeCollisionObject(e->object.get());
  for (auto& [rb, e] : impl_->bodies)
    if (e->rigid().isInWorld()) impl_->dynamics.removeRigidBody(&e->rigid());
}

void PhysicsWorld::fixed_update(World& w) {
  const float dt = w.time().delta;
  if (dt <= 0) return;
  accumulator_ += dt;
  int n = 0;
  while (accumulator_ + 1e-6 >= kStep && n < kMaxStepsPerFrame) {
    step();
    accumulator_ -= kStep;
    ++n;
  }
  if (accumulator_ >= kStep) accumulator_ = 0;  // beyond the cap: drop, never pile up
}

void PhysicsWorld::step() {
  Impl& m = *impl_;
  if (m.sync()) {
    world_.note_start();
    bullet_memory::top_up();  // in this frame, which started something, not in a steady one
  }
  m.take_poses(world_);
  m.dynamics.stepSimulation(kStep, 0, kStep);
  m.give_poses(world_);
  ++steps_;
  m.events.clear();
  m.scan(m.events);
  for (const auto& e : m.events) {
    Collider* a = e.a.get();
    Collider* b = e.b.get();
    // An earlier report may have switched one of them off: it left the world silently.
    if (!a || !b || !a->is_live() || !b->is_live()) continue;
    deliver_contact(e.what, *a, *b, m.receivers);
  }
}

void PhysicsWorld::report_trigger(Collider& marker, Collider& by) {
  deliver_contact(ContactEvent::What::trigger_enter, marker, by, impl_->receivers);
}
void PhysicsWorld::report_trigger_exit(Collider& marker, Collider& by) {
  deliver_contact(ContactEvent::What::trigger_exit, marker, by, impl_->receivers);
}
void PhysicsWorld::report_collision(Collider& hit, Collider& by) {
  deliver_contact(ContactEvent::What::collision_enter, hit, by, impl_->receivers);
}

Vec3 PhysicsWorld::gravity() const { return from_bt(impl_->dynamics.getGravity()); }
void PhysicsWorld::set_gravity(Vec3 g) { impl_->dynamics.setGravity(to_bt(g)); }

btDiscreteDynamicsWorld& PhysicsWorld::dynamics() { return impl_->dynamics; }

btRigidBody* PhysicsWorld::bullet_body(const Rigidbody& rb) {
  Entry* e = impl_->body_entry(&rb);
  return e ? &e->rigid() : nullptr;
}

std::size_t PhysicsWorld::contact_pairs() const { return impl_->pairs.size(); }
std::size_t PhysicsWorld::collision_objects() const {
  return static_cast<std::size_t>(impl_->dynamics.getNumCollisionObjects());
}

// ---- called by components -------------------------------------------------------------------

void PhysicsWorld::add_body(Rigidbody& rb) {
  Impl& m = *impl_;
  if (m.bodies.count(&rb)) return;
  auto e = std::make_unique<Entry>();
  e->role = Entry::Role::body;
  e->rb = &rb;
  e->shape = std::make_unique<btEmptyShape>();
  btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, e->shape.get(), btVector3(1, 1, 1));
  e->object = std::make_unique<btRigidBody>(info);
  e->object->setUserPointer(e.get());
  e->rigid().setLinearVelocity(to_bt(rb.velocity_));
  e->rigid().setAngularVelocity(to_bt(rb.angular_velocity_));
  e->was_kinematic = rb.is_kinematic();
  m.bodies[&rb] = std::move(e);
  // Colliders placed before this body existed belong to it now.
  std::vector<Collider*> mine;
  std::function<void(const Object&)> walk = [&](const Object& o) {
    for (auto* c : o.get_components<Collider>())
      if (c->attached_rigidbody() == &rb) mine.push_back(c);
    for (const auto& ch : o.children()) walk(*ch);
  };
  walk(rb.object());
  for (Collider* c : mine)
    if (m.unplace(*c)) m.pending.emplace_back(c);
}

void PhysicsWorld::remove_body(Rigidbody& rb) {
  Impl& m = *impl_;
  auto it = m.bodies.find(&rb);
  if (it == m.bodies.end()) return;
  Entry& e = *it->second;
  rb.velocity_ = from_bt(e.rigid().getLinearVelocity());
  rb.angular_velocity_ = from_bt(e.rigid().getAngularVelocity());
  // Its colliders leave silently; any still live find a new place at the next step.
  std::vector<Collider*> riders = e.parts;
  for (auto& [c, s] : m.solos)
    if (s->rb == &rb) riders.push_back(s->solo);
  for (Collider* c : riders) {
    m.unplace(*c);
    if (c->is_live()) m.pending.emplace_back(c);
  }
  if (e.rigid().isInWorld()) m.dynamics.removeRigidBody(&e.rigid());
  m.bodies.erase(it);
}

void PhysicsWorld::body_changed(Rigidbody& rb) {
  if (Entry* e = impl_->body_entry(&rb)) e->dirty = true;
}

void PhysicsWorld::add_collider(Collider& c) { impl_->pending.emplace_back(&c); }

void PhysicsWorld::remove_collider(Collider& c) { impl_->unplace(c); }

void PhysicsWorld::refresh_collider(Collider& c) {
  Impl& m = *impl_;
  auto it = m.placed.find(&c);
  if (it == m.placed.end()) return;
  Entry& e = *it->second;
  if (e.role == Entry::Role::body) {
    e.dirty = true;
    return;
  }
  // Rebuilt in place, so its contacts go on without a new start.
  m.dynamics.removeCollisionObject(e.object.get());
  m.build_solo(e);
}

Vec3 PhysicsWorld::velocity(const Rigidbody& rb) const {
  Entry* e = impl_->body_entry(&rb);
  return e ? from_bt(e->rigid().getLinearVelocity()) : rb.velocity_;
}

void PhysicsWorld::set_velocity(Rigidbody& rb, Vec3 v) {
  if (Entry* e = impl_->body_entry(&rb)) {
    e->rigid().setLinearVelocity(to_bt(v));
    e->rigid().activate(true);
  }
}

Vec3 PhysicsWorld::angular_velocity(const Rigidbody& rb) const {
  Entry* e = impl_->body_entry(&rb);
  return e ? from_bt(e->rigid().getAngularVelocity()) : rb.angular_velocity_;
}

void PhysicsWorld::set_angular_velocity(Rigidbody& rb, Vec3 w) {
  if (Entry* e = impl_->body_entry(&rb)) {
    e->rigid().setAngularVelocity(to_bt(w));
    e->rigid().activate(true);
  }
}

}  // namespace br
