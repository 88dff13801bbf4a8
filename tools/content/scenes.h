// Scripted scene content: the opening cut-scene sets of modes 1 and 3, the content under
// "Mid_CutScene" markers, the mode-3 level-8 workshop scene, and traffic and other actors
// that follow waypoint paths, circle or spin. Each scene brings its own camera.
#pragma once
#include <string>
#include <vector>

#include "tools/content/content_model.h"

namespace br::content {

// A camera at `at` looking at `target`, drawn over the driving cameras (`depth`).
ojson scene_camera(const std::string& id, V3 at, V3 target, double depth);
// An object that follows a looping waypoint path; returns the path and the follower.
std::vector<ojson> path_follower(const std::string& id, const std::string& name, ojson body, const std::vector<V3>& loop,
                                 double speed);
ojson spinner(const std::string& id, const std::string& name, V3 at, ojson body, double speed, bool x, bool y, bool z);
ojson traffic_car(const std::string& id, int look);

// Opening sets: "orbit" (a camera circling the waiting bus), "street" (a camera up the road
// with traffic passing), "door" (a camera on the kerb at the door), "crowd" (people only).
ojson opening_set(const std::string& id, const std::string& kind, const Pose& start, bool active);
// What a mid-route scene shows around `at`, where the bus was held.
ojson mid_scene(const std::string& id, const std::string& kind, const Pose& at);
// The kinds `mid_scene` builds, for checking level descriptions.
const std::vector<std::string>& mid_scene_kinds();
// Mode 3 level 8's finish: the workshop crew at the towed bus.
ojson workshop_scene(const std::string& id, const Pose& at);

}  // namespace br::content
