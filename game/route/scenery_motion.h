// Scenery that moves by itself every frame: MovingTextures scrolls its renderer's texture,
// CameraRotateAround circles an object about the player, ObjectRotation spins its object
// about its own axes. All in game time, so they stand still while the game is paused.
#pragma once
#include "engine/core/script.h"

namespace br {

class MovingTextures : public Script {
 public:
  float speed = 0;  // texture widths per second

  // Writes to the renderer's own copy of its material, so no other object scrolls along.
  void update() override;
};

class CameraRotateAround : public Script {
 public:
  Ref<Object> rotate_camera;
  Ref<Object> player;  // the centre of the circle
  bool check_for_rotate = false;
  float speed = 40;  // degrees per second

  void on_awake() override;
  void update() override;
};

class ObjectRotation : public Script {
 public:
  float speed = 0;  // degrees per second
  bool x = false, y = false, z = false;

  void start() override;
  void update() override;
};

}  // namespace br
