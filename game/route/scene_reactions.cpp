// The mid-route scene ("Mid_CutScene") with its per-mode and per-level messages, and the
// finish ("Finish_Point") of modes 2 and 3 with mode 3's per-level sequences.
// Depends on GamePlay, the chase view's camera and the vehicle package's dashboard.
#include <array>

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/render/components.h"
#include "game/level/game_play.h"
#include "engine/core/require.h"
#include "game/level/truck_load.h"
#include "game/route/marker_reactions.h"
#include "game/route/route_support.h"
#include "game/state/selection.h"

namespace br::reactions {
namespace {
using P = PlayerCollisionControl;

constexpr int kNone = -1;

// Mid-route scenes: the Mode1_Messages entry shown and for how long, levels 1 to 10.
struct SceneMessage {
  int entry;
  double seconds;
};
struct MidScene {
  int level;
  SceneMessage mode1;
  SceneMessage mode3;
  bool mode1_door_scene;  // the message comes with the door opening at the marker's pose
};
constexpr std::array<MidScene, 10> kMidScenes{{
    {1, {0, 7}, {15, 15}, false},
    {2, {2, 17}, {16, 15}, false},
    {3, {4, 15}, {19, 16}, false},
    {4, {6, 12}, {14, 12}, false},
    {5, {8, 12}, {18, 7}, false},
    {6, {10, 12}, {9, 15}, false},
    {7, {11, 5}, {10, 15}, true},
    {8, {13, 16}, {kNone, 0}, false},
    {9, {8, 12}, {19, 16}, false},
    {10, {14, 12}, {18, 7}, false},
}};
constexpr double kBlackCover = 2;

const MidScene* mid_scene(int level) {
  for (const MidScene& s : kMidScenes)
    if (s.level == level) return &s;
  return nullptr;
}

// Mode-3 finishes other than level 8's: bystanders clapping, the marker's child 1 hidden,
// Final_Message shown; levels without a row take kOtherFinish.
struct Mode3Finish {
  int level;
  int clapping;  // Clapping_DummyPassengers entry
  bool hides_child1;
  bool final_message;
};
constexpr Mode3Finish kMode3Finishes[] = {
    {1, 0, true, true},
    {3, 1, true, true},
    {9, 2, false, false},
};
constexpr Mode3Finish kOtherFinish{0, kNone, false, true};
constexpr int kRepairLevel = 8;
constexpr double kFinishSeconds = 6.5;

const Mode3Finish& mode3_finish(int level) {
  for (const Mode3Finish& f : kMode3Finishes)
    if (f.level == level) return f;
  return kOtherFinish;
}

GamePlay& game(const Component& c) { return require_instance<GamePlay>(c); }
Ref<Object> child(const Ref<Object>& marker, int i) { return &marker->child(static_cast<std::size_t>(i)); }

// The finish view after the dashboard is switched off.
void finish_view_rest(P& self) {
  game(self).drive_camera->set_active(false);
  self.finish_camera->set_active(true);
  self.finish_particles->set_active(true);
  game(self).control_btns->set_active(false);
  hold_vehicle(*self.world());
}

void finish_view(P& self) {
  disable_dashboard(*self.world());
  finish_view_rest(self);
}

Sequence mode2_finish(P& self, Ref<Object> marker) {
  disable_dashboard(*self.world());
  for (int i = 0; i < 4; ++i) child(marker, i)->set_active(false);
  finish_view_rest(self);
  co_await wait(kFinishSeconds);
  game(self).level_complete();  // the finish camera stays on behind the panel
}

Sequence repair_finish(P& self, Ref<Object> marker) {
  disable_dashboard(*self.world());
  self.final_cut_scene->set_active(true);
  game(self).drive_camera->set_active(false);
  game(self).control_btns->set_active(false);
  hold_vehicle(*self.world());
  place_vehicle(*self.world(), *child(marker, 0));
  game(self).repairing_msg->set_active(true);
  game(self).black_image->set_active(true);
  co_await wait(2);
  game(self).black_image->set_active(false);
  co_await wait(kFinishSeconds);
  game(self).repairing_msg->set_active(false);
  self.final_cut_scene->set_active(false);
  game(self).drive_camera->set_active(true);
  game(self).level_complete();
}

Sequence mode3_finish_sequence(P& self, Ref<Object> marker, const Mode3Finish& f) {
  if (f.hides_child1) child(marker, 1)->set_active(false);
  if (f.clapping != kNone) {
    const Ref<Object> bystanders = at(self.clapping_dummy_passengers, f.clapping);
    for (int i = 0; i < 4; ++i) play_state(*child(bystanders, i), "Clapping");
  }
  if (f.final_message) game(self).final_message->set_active(true);
  finish_view(self);
  place_vehicle(*self.world(), *child(marker, 0));
  co_await wait(kFinishSeconds);
  if (f.final_message) game(self).final_message->set_active(false);
  self.finish_camera->set_active(false);
  game(self).level_complete();
}
}  // namespace

// The vehicle stands 4 seconds plus the message's duration.
Sequence mid_cut_scene(P& self, Ref<Object> marker) {
  require_component<BoxCollider>(*marker).set_enabled(false);
  hold_vehicle(*self.world());
  game(self).control_btns->set_active(false);
  game(self).black_image->set_active(true);
  co_await wait(kBlackCover);
  game(self).black_image->set_active(false);
  chase_view_camera(*self.world()).set_enabled(false);
  const Ref<Object> content = child(marker, 0);
  content->set_active(true);

  const int mode = selection(self).mode;
  if (const MidScene* scene = mid_scene(selection(self).level_no); scene && (mode == 1 || mode == 3)) {
    const SceneMessage& m = mode == 1 ? scene->mode1 : scene->mode3;
    if (m.entry != kNone) {
      const Ref<Object> message = at(game(self).mode1_messages, m.entry);
      message->set_active(true);
      const bool door_scene = mode == 1 && scene->mode1_door_scene;
      if (door_scene) {
        place_vehicle(*self.world(), *child(marker, 3));
        play_door_open(*self.world());
        child(marker, 1)->set_active(true);
        child(marker, 2)->set_active(false);
      }
      co_await wait(m.seconds);
      message->set_active(false);
      if (door_scene) child(marker, 1)->set_active(false);
    }
  }

  game(self).black_image->set_active(true);
  co_await wait(kBlackCover);
  game(self).black_image->set_active(false);
  content->set_active(false);
  chase_view_camera(*self.world()).set_enabled(true);
  game(self).control_btns->set_active(true);
  release_vehicle(*self.world());
}

// Mode 1 finishes through its alighting passengers; the marker stays active in every mode.
Sequence finish_point(P& self, Ref<Object> marker) {
  if (selection(self).mode == 2) return mode2_finish(self, marker);
  if (selection(self).mode != 3) return {};
  if (selection(self).level_no == kRepairLevel) return repair_finish(self, marker);
  return mode3_finish_sequence(self, marker, mode3_finish(selection(self).level_no));
}

}  // namespace br::reactions
