// Small physics worlds for tests: a world with its physics stage, box helpers and a script
// that writes every contact report it hears into a shared list. Depends on engine/physics.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace br::testing {

// Writes "<label> <what> <other object's tag>" for each report.
struct ContactLog : Script {
  std::vector<std::string>* lines = nullptr;
  std::string label;
  void on_trigger_enter(Collider& other) override { write("enter", other); }
  void on_trigger_exit(Collider& other) override { write("exit", other); }
  void on_collision_enter(Collider& other) override { write("hit", other); }
  void write(const char* what, Collider& other) { lines->push_back(label + " " + what + " " + other.object().tag()); }
};

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::set_echo(false); }

  Object& box(const std::string& name, Vec3 at, Vec3 size, const std::string& tag = "Untagged") {
    Object& o = world.create(name);
    o.set_position(at);
    o.set_tag(tag);
    o.add_component<BoxCollider>().set_size(size);
    return o;
  }
  Rigidbody& body(Object& o, float mass = 1) {
    auto& rb = o.add_component<Rigidbody>();
    rb.set_mass(mass);
    return rb;
  }
  ContactLog& listen(Object& o, const std::string& label) {
    auto& log = o.add_component<ContactLog>();
    log.lines = &lines;
    log.label = label;
    return log;
  }
  // `seconds` of 50 Hz frames: one physics step each.
  void run(double seconds) {
    for (int i = 0, n = static_cast<int>(seconds * 50 + 0.5); i < n; ++i) world.frame(PhysicsWorld::kStep);
  }

  World world;
  PhysicsWorld physics{world};
  std::vector<std::string> lines;
};

}  // namespace br::testing
