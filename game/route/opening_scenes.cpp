// The opening scenes as step rows: mode 1's common frame with its per-level table, mode 3's
// scenes level by level (the message-and-black-cover ones from a table), and the
// registration. All waits are game time, so a pause with time scale 0 holds a scene.
#include "game/route/opening_scenes.h"

#include <array>

#include "engine/scene/registry.h"
#include "game/route/scripted_steps.h"
#include "game/state/selection.h"

namespace br {
namespace {
using G = GamePlay;
using P = PlayerCollisionControl;
constexpr int kNone = -1;

// Mode 1, levels 1 to 10: the message (a Mode1_Messages entry), how long the scene runs, and
// the chase view's far clipping distance set after it (0: left as authored).
struct Mode1Scene {
  int message;
  double length;
  float far_clip;
};
constexpr std::array<Mode1Scene, 10> kMode1Scenes{{
    {kNone, 15, 0},
    {1, 13, 0},
    {3, 13, 0},
    {5, 8, 0},
    {7, 13, 200},
    {9, 18, 0},
    {5, 8, 0},
    {12, 12, 0},
    {kNone, 6, 0},
    {kNone, 6, 0},
}};

// Mode-3 levels whose scene is one or two message shots, each closed by 2 s of black cover;
// the second shot plays set 1.
struct MessageScene {
  int level;
  int first;
  double first_length;
  int second;
  double second_length;
};
constexpr MessageScene kMode3MessageScenes[] = {
    {3, 17, 6, 18, 6},
    {5, 20, 12, kNone, 0},
    {6, 17, 6, kNone, 0},
    {9, 17, 6, 18, 6},
    {10, 20, 10, kNone, 0},
};
constexpr double kBlackCover = 2;

const StepTarget kBlack = in_game(&G::black_image);
const StepTarget kControls = in_game(&G::control_btns);
const StepTarget kEngineButton = in_game(&G::engine_button);
const StepTarget kObjective = in_game(&G::objective_panel);
const StepTarget kWaiting = in_game(&G::waiting_message);
const Step kOpenDoor{Step::open_door};

const Steps kHideControls{hide(kEngineButton), hide(kControls)};

// The objective panel opens the scene's length plus 3 seconds after the start; the chase
// view is back 1 second before the black cover lifts. The level is read after the first
// second, when its row's turn comes.
std::vector<StepRow> mode1_rows() {
  std::vector<StepRow> rows{{0, 0, {pause_for(1), chase_view(false)}}};
  for (int level = 1; level <= static_cast<int>(kMode1Scenes.size()); ++level) {
    const Mode1Scene& scene = kMode1Scenes[static_cast<std::size_t>(level - 1)];
    Steps s;
    if (scene.message != kNone) s.push_back(show(message_entry(scene.message)));
    s.push_back(pause_for(scene.length));
    if (scene.message != kNone) s.push_back(hide(message_entry(scene.message)));
    s = s + Steps{show(kBlack), pause_for(1), hide(scene_set(0))};
    if (scene.far_clip > 0) s.push_back({Step::far_clip, {}, scene.far_clip});
    rows.push_back({level, 0, s});
  }
  rows.push_back({0, 0, {chase_view(true), pause_for(1), hide(kBlack), show(kObjective)}});
  return rows;
}

Steps message_shot(int message, double length) {
  return {show(message_entry(message)), pause_for(length), hide(message_entry(message)), show(kBlack),
          pause_for(kBlackCover), hide(kBlack)};
}

Steps message_scene(const MessageScene& m) {
  Steps s = kHideControls + Steps{chase_view(false)} + message_shot(m.first, m.first_length) + Steps{hide(scene_set(0))};
  if (m.second != kNone)
    s = s + Steps{show(scene_set(1))} + message_shot(m.second, m.second_length) + Steps{hide(scene_set(1))};
  return s + Steps{chase_view(true), show(kObjective)};
}

// Five passengers board 2 seconds apart; the scene ends 5 seconds after the last.
Steps boarding_of_five() {
  Steps s;
  for (int k = 0; k < 5; ++k) s = s + Steps{board(1, k), pause_for(k + 1 < 5 ? 2 : 5)};
  return s;
}

// A level without a scene never opens the objective panel from here. The level is read
// after the first second, when the rows' turn comes.
std::vector<StepRow> mode3_rows() {
  std::vector<StepRow> rows{
      {0, 0, {pause_for(1)}},
      {1, 0,
       kHideControls + Steps{chase_view(false), show(in_game(&G::visit_message)), pause_for(10), hide(scene_set(0)),
                             hide(scene_set(1)), hide(in_game(&G::visit_message)), chase_view(true), show(kObjective)}},
      {2, 0,
       kHideControls + Steps{chase_view(false), show(kWaiting), pause_for(1), kOpenDoor, pause_for(12), hide(kControls),
                             show(kObjective), hide(scene_set(0)), hide(kWaiting), chase_view(true)}},
      {4, 0,
       kHideControls + Steps{chase_view(false), show(kWaiting), pause_for(1), kOpenDoor} + boarding_of_five() +
           Steps{hide(scene_set(0)), hide(kWaiting), chase_view(true), show(kObjective)}},
      {7, 0,
       {chase_view(false), hide(kControls), pause_for(8), hide(scene_set(0)), chase_view(true), show(kEngineButton),
        show(kObjective)}},
      // The attached bus's settings stay after the scene.
      {8, 0,
       {show(kBlack),
        pause_for(1),
        hide(kBlack),
        {Step::wheel_radius, in_registry(&P::rl_collider_radius), 0.7},
        {Step::wheel_radius, in_registry(&P::rr_collider_radius), 0.7},
        {Step::max_speed, {}, 90},
        hide(in_game(&G::speed_meter)),
        show(in_registry(&P::attached_bus)),
        {Step::hold_vehicle},
        chase_view(false),
        hide(kControls),
        pause_for(5),
        show(kBlack),
        pause_for(2),
        hide(kBlack),
        hide(scene_set(0)),
        show(scene_set(1)),
        pause_for(5),
        hide(scene_set(1)),
        chase_view(true),
        show(kEngineButton),
        show(kObjective)}},
  };
  for (const MessageScene& m : kMode3MessageScenes) rows.push_back({m.level, 0, message_scene(m)});
  return rows;
}
}  // namespace

void OpeningScenes::start() {
  const int mode = selection(*this).mode;
  if (mode == 1) start_sequence("CutScene_Mode1", play_rows(*this, mode1_rows()));
  if (mode == 3) start_sequence("CutScenesForMode_3", play_rows(*this, mode3_rows()));
}

namespace {
const Registration<OpeningScenes> reg("CutSceneManagerScript", [](TypeBuilder<OpeningScenes>&) {});
}  // namespace

}  // namespace br
