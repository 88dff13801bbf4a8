// The floor under peer_workload: the same standard workload built directly in Bullet, with no
// engine around it, set up as a Bullet expert would. Depends on Bullet and bench/standard_workload.h.
// Prints: frames=3000 mean_us_per_frame=X triggers_entered=N z=Z
// Usage: bullet_floor [--physics-only] [--seed N]
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include "bench/standard_workload.h"

namespace {

using bench::workload::kFrame;
using bench::workload::kMeasured;
using bench::workload::kWarmup;
constexpr btScalar kStep = 0.02f;
// Points this far apart still touch, and a trigger unseen for this many steps has been left:
// the engine's rules, so both count the same entries.
constexpr btScalar kContactSlop = 0.01f;
constexpr std::int64_t kGrace = 3;

// Static things never test against each other; triggers only against the bus.
constexpr int kStatic = 1, kTrigger = 2, kBody = 4;

// Static things sleep from the start, so Bullet never refreshes their bounds.
struct Statics {
  std::vector<std::unique_ptr<btBoxShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;

  btCollisionObject& add(btCollisionWorld& world, btVector3 position, btVector3 size, bool trigger) {
    auto shape = std::make_unique<btBoxShape>(size * 0.5f);
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shape.get());
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), position));
    o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                         (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    o->forceActivationState(ISLAND_SLEEPING);
    world.addCollisionObject(o.get(), trigger ? kTrigger : kStatic, kBody);
    shapes.push_back(std::move(shape));
    objects.push_back(std::move(o));
    return *objects.back();
  }
};

// Wheel rays see solid things only and never the chassis they start inside.
class WheelRays : public btVehicleRaycaster {
 public:
  WheelRays(btCollisionWorld& world, const btCollisionObject& chassis) : world_(world), chassis_(chassis) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    Ray ray(from, to, chassis_);
    world_.rayTest(from, to, ray);
    if (!ray.hasHit()) return nullptr;
    result.m_hitPointInWorld = ray.m_hitPointWorld;
    result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
    result.m_distFraction = ray.m_closestHitFraction;
    return const_cast<btCollisionObject*>(ray.m_collisionObject);
  }

 private:
  struct Ray : btCollisionWorld::ClosestRayResultCallback {
    Ray(const btVector3& from, const btVector3& to, const btCollisionObject& skip)
        : ClosestRayResultCallback(from, to), skip_(skip) {
      m_collisionFilterGroup = kBody;
      m_collisionFilterMask = kStatic | kBody;
      // The subsimplex cast loses rays against a box as large as the floor.
      m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return proxy->m_clientObject != &skip_ && ClosestRayResultCallback::needsCollision(proxy);
    }
    const btCollisionObject& skip_;
  };
  btCollisionWorld& world_;
  const btCollisionObject& chassis_;
};

// Drives and steers the bus inside every physics step, ahead of the vehicle's own action.
class DrivingRule : public btActionInterface {
 public:
  explicit DrivingRule(btRaycastVehicle& bus) : bus_(bus) {}
  void updateAction(btCollisionWorld*, btScalar) override {
    const btRigidBody& chassis = *bus_.getRigidBody();
    const btTransform& t = chassis.getWorldTransform();
    const float speed = chassis.getLinearVelocity().length();
    const float x = t.getOrigin().x();
    const float fx = t.getBasis().getColumn(2).x();
    const float angle = std::clamp(-0.08f * x - 1.5f * fx, -0.4f, 0.4f);
    const float force = speed < 20.0f ? 8000.0f / 2 : 0.0f;
    for (int i = 0; i < bus_.getNumWheels(); ++i) {
      const bool front = i < 2;
      bus_.applyEngineForce(front ? 0 : force, i);
      bus_.setBrake(0, i);
      bus_.setSteeringValue(front ? angle : 0, i);
    }
  }
  void debugDraw(btIDebugDraw*) override {}

 private:
  btRaycastVehicle& bus_;
};

// Trigger entries read from the dispatcher's manifolds after each step.
struct TriggerCount {
  std::int64_t step = 0;
  long entered = 0;

  void scan(btCollisionDispatcher& dispatcher) {
    ++step;
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const btCollisionObject* trigger = m->getBody0()->hasContactResponse() ? m->getBody1() : m->getBody0();
      if (trigger->hasContactResponse()) continue;
      bool touching = false;
      for (int j = 0; j < m->getNumContacts() && !touching; ++j)
        touching = m->getContactPoint(j).getDistance() <= kContactSlop;
      if (!touching) continue;
      // The trigger's user index holds the step it last saw the bus (-1: never).
      const std::int64_t seen = trigger->getUserIndex();
      if (seen < 0 || step - seen > kGrace) ++entered;
      const_cast<btCollisionObject*>(trigger)->setUserIndex(static_cast<int>(step));
    }
  }
};

// One virtual call a frame per script.
struct Script {
  virtual ~Script() = default;
  virtual void update(double dt) = 0;
};
struct FrameCounter : Script {
  long count = 0;
  double sum = 0;
  void update(double dt) override {
    ++count;
    sum += dt;
  }
};

// Sleepers' deadlines; a frame looks at the earliest only.
struct Sleepers {
  std::vector<double> due;
  double earliest = std::numeric_limits<double>::infinity();
  long woken = 0;

  void add(double at) {
    due.push_back(at);
    earliest = std::min(earliest, at);
  }
  void run(double now) {
    if (now < earliest) return;
    earliest = std::numeric_limits<double>::infinity();
    for (double& d : due) {
      if (d <= now) {
        ++woken;
        d = std::numeric_limits<double>::infinity();
      }
      earliest = std::min(earliest, d);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  const auto options = bench::workload::parse(argc, argv, "bullet_floor");
  if (!options) return 2;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));
  world.setForceUpdateAllAabbs(false);

  Statics statics;
  bench::workload::static_boxes(options->seed, [&](float x, float y, float z, float w, float h, float d, bool trigger) {
    btCollisionObject& o = statics.add(world, {x, y, z}, {w, h, d}, trigger);
    if (trigger) o.setUserIndex(-1);
  });

  btBoxShape hull(btVector3(2.5f, 1.2f, 12) * 0.5f);
  const btScalar mass = 2000;
  btVector3 inertia;
  hull.calculateLocalInertia(mass, inertia);
  btRigidBody::btRigidBodyConstructionInfo body(mass, nullptr, &hull, inertia);
  body.m_startWorldTransform.setOrigin(btVector3(0, 2, 0));
  btRigidBody chassis(body);
  chassis.setActivationState(DISABLE_DEACTIVATION);
  world.addRigidBody(&chassis, kBody, kStatic | kTrigger | kBody);

  WheelRays rays(world, chassis);
  btRaycastVehicle::btVehicleTuning tuning;
  tuning.m_suspensionStiffness = 50;
  tuning.m_suspensionCompression = 4;
  tuning.m_suspensionDamping = 4;
  tuning.m_maxSuspensionTravelCm = 30;
  tuning.m_frictionSlip = 3;
  tuning.m_maxSuspensionForce = 30000;
  btRaycastVehicle bus(tuning, &chassis, &rays);
  bus.setCoordinateSystem(0, 1, 2);
  for (btVector3 p : {btVector3(-1.1f, -0.4f, 4), btVector3(1.1f, -0.4f, 4), btVector3(-1.1f, -0.4f, -4),
                      btVector3(1.1f, -0.4f, -4)}) {
    btWheelInfo& w = bus.addWheel(p, btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.3f, 0.5f, tuning, p.z() > 0);
    w.m_rollInfluence = 0.1f;
  }
  DrivingRule rule(bus);
  world.addAction(&rule);
  world.addAction(&bus);

  std::vector<std::unique_ptr<Script>> scripts;
  Sleepers sleepers;
  if (!options->physics_only) {
    for (int i = 0; i < 2000; ++i) scripts.push_back(std::make_unique<FrameCounter>());
    for (int i = 0; i < 1000; ++i) sleepers.add(100000.0);
  }

  TriggerCount triggers;
  double time = 0, accumulator = 0;
  auto frame = [&] {
    time += kFrame;
    accumulator += kFrame;
    while (accumulator + 1e-6 >= kStep) {
      world.stepSimulation(kStep, 0, kStep);
      triggers.scan(dispatcher);
      accumulator -= kStep;
    }
    for (auto& s : scripts) s->update(kFrame);
    sleepers.run(time);
  };

  for (int i = 0; i < kWarmup; ++i) frame();
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kMeasured; ++i) frame();
  auto t1 = std::chrono::steady_clock::now();
  world.removeAction(&bus);
  world.removeAction(&rule);
  world.removeRigidBody(&chassis);
  for (auto& o : statics.objects) world.removeCollisionObject(o.get());
  const double us = std::chrono::duration<double, std::micro>(t1 - t0).count() / kMeasured;
  std::printf("frames=%d mean_us_per_frame=%.2f triggers_entered=%ld z=%.2f\n", kMeasured, us, triggers.entered,
              chassis.getWorldTransform().getOrigin().z());
  return 0;
}
