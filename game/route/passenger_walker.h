// The passenger walkers: PassengerPick walks a passenger into the bus and seats it,
// PassengerDrop walks it out and completes the level. Both follow their authored points at
// `speed` units per second of game time. Depends on GamePlay, the registry and the vehicle.
#pragma once
#include <vector>

#include "engine/core/script.h"

namespace br {

class PassengerWalker : public Script {
 public:
  std::vector<Ref<Object>> points;
  float speed = 0;
  Ref<Object> passenger_point;  // the seat, or where the passenger stands after alighting

  // Runs once, the first time the walker is enabled on an active object.
  void start() override;
  // Tries the arrival on every frame while enabled, also after the passenger has arrived.
  void update() override;
  void pick();

  int point_index() const { return counter; }
  bool walking() const { return is_walking; }
  Ref<Object> destination_point() const { return destination; }

 protected:
  virtual const char* arrival_state() const = 0;
  virtual Sequence disable_cut_scene() = 0;

 private:
  void walk(float dt);

  int counter = 0;
  bool is_walking = false;
  Ref<Object> destination;
};

class PassengerPick : public PassengerWalker {
 protected:
  const char* arrival_state() const override { return "Sit"; }
  // Releases the vehicle and takes the passenger's group along with it.
  Sequence disable_cut_scene() override;
};

class PassengerDrop : public PassengerWalker {
 protected:
  const char* arrival_state() const override { return "Idle"; }
  Sequence disable_cut_scene() override;
};

// Boarding: enables the passenger's boarding walker.
void board_passenger(const Object& passenger);
// Alighting: disables its boarding walker, then enables its alighting walker.
void switch_to_alighting(const Object& passenger);

}  // namespace br
