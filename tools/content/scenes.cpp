// Scene builders. Cameras sit at depth 5 and above so they win over the chase camera while
// their set is shown; actors move by themselves through the scenery scripts.
#include "tools/content/scenes.h"

#include <cmath>
#include <stdexcept>

namespace br::content {
namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kSceneDepth = 5;

// Parts get no id, so scripts cannot name them; they are reached only through the object that
// holds them.
ojson body_part(const std::string& name, V3 at, V3 scale, const std::string& mesh_name, const std::string& material) {
  ojson o = object("", name);
  with_position(o, at);
  with_scale(o, scale);
  add_component(o, mesh(mesh_name, material));
  return o;
}

// The body has no position of its own: it sits at the origin of the mover or spinner it is added
// to, which does the placing.
ojson person_body(int look, double scale = 1) {
  ojson o = object("", "Person");
  with_scale(o, {scale, scale, scale});
  add_component(o, mesh("person", shirt(look)));
  return o;
}

V3 lift(V2 p, double y) { return at_height(p, y); }

// Walkers that go up and down a strip of pavement beside `at`.
void pavement_walkers(ojson& set, const std::string& id, const Pose& at, int count) {
  // Each walker has its own line and its own length: walker 0 keeps 3.6 m to the right from -12 to
  // 26, walker 2 keeps 4.8 m from -6 to 22. At equal speed the different lengths bring them out of
  // step.
  for (int k = 0; k < count; ++k) {
    const double side = 3.6 + 0.6 * k;
    std::vector<V3> loop = {lift(at.offset(side, -12 + 3 * k), 0.15), lift(at.offset(side, 26 - 2 * k), 0.15)};
    for (auto& part : path_follower(id + ".walker" + std::to_string(k), "Pedestrian" + std::to_string(k), person_body(k + 2), loop, 1.4))
      add_child(set, std::move(part));
  }
}
}  // namespace

// Builds a camera at `at` turned towards `target`. Heading comes from the ground distance alone
// and pitch from the drop over that distance, positive looking down. The orbit camera, 5 m high
// and 15.3 m from a target at 1.6 m, gets atan(3.4 / 15.3), about 12.6 degrees.
ojson scene_camera(const std::string& id, V3 at, V3 target, double depth) {
  ojson o = object(id, "SceneCamera");
  const V2 flat{target.x - at.x, target.z - at.z};
  const double pitch = std::atan2(at.y - target.y, length(flat)) * 180 / kPi;
  with_position(o, at);
  with_rotation(o, {pitch, heading_of(flat), 0});
  ojson cam = component("Camera");
  cam["depth"] = depth;
  cam["farClipPlane"] = 600;
  add_component(o, std::move(cam));
  return o;
}

// Returns two objects, the path with its waypoints and the mover that refers to it by id; the
// caller must add both. They are siblings because waypoints held by the mover would travel along
// with it. The loop must hold at least one point, since the first is read without a check.
std::vector<ojson> path_follower(const std::string& id, const std::string& name, ojson body, const std::vector<V3>& loop,
                                 double speed) {
  ojson path = object(id + ".path", name + "Path");
  ojson editor = component("EditorPath");
  editor["rayColor"] = ojson::array({1, 0.8, 0.2, 1});
  editor["path_objs"] = ojson::array();
  for (std::size_t i = 0; i < loop.size(); ++i) {
    const std::string wid = id + ".wp" + std::to_string(i);
    ojson wp = object(wid, "Waypoint" + std::to_string(i));
    with_position(wp, loop[i]);
    add_child(path, std::move(wp));
    // The order of ids here is the order of the loop, so it has to follow the points as given.
    editor["path_objs"].push_back(wid);
  }
  add_component(path, std::move(editor));
  ojson mover = object(id, name);
  with_position(mover, loop.front());
  // The mover starts on point 0 already facing point 1. The modulo keeps a one-point loop inside
  // the vector, where the direction comes out as zero.
  const V2 first{loop[1 % loop.size()].x - loop[0].x, loop[1 % loop.size()].z - loop[0].z};
  with_rotation(mover, {0, heading_of(first), 0});
  ojson follow = component("MovePathScript");
  follow["PathFollow"] = id + ".path";
  follow["speed"] = speed;
  follow["rotationSpeed"] = 5;
  add_component(mover, std::move(follow));
  add_child(mover, std::move(body));
  return {std::move(path), std::move(mover)};
}

// The rotation sits on an outer object and the body hangs below it, so the body keeps its own
// scale and offset while the flags choose the axes it turns about.
ojson spinner(const std::string& id, const std::string& name, V3 at, ojson body, double speed, bool x, bool y, bool z) {
  ojson o = object(id, name);
  with_position(o, at);
  ojson rot = component("ObjectRotation");
  rot["speed"] = speed;
  rot["x"] = x;
  rot["y"] = y;
  rot["z"] = z;
  add_component(o, std::move(rot));
  add_child(o, std::move(body));
  return o;
}

// The ".body" suffix leaves the plain id free for the mover, as opening_set passes the same id to
// both. The look must not be negative, because it picks the paint by remainder.
ojson traffic_car(const std::string& id, int look) {
  static const char* paints[] = {"car_red", "car_white", "car_blue", "car_black"};
  ojson car = object(id + ".body", "CarBody");
  add_child(car, body_part("Body", {0, 0.7, 0}, {1.9, 1.0, 4.4}, "box", paints[look % 4]));
  add_child(car, body_part("Cabin", {0, 1.5, -0.2}, {1.7, 0.7, 2.2}, "box", "glass"));
  return car;
}

// Builds the scenery shown around the bus at `start`; in offsets the first number is metres to the
// right, negative for left, and the second metres ahead. An unknown kind throws, so a misspelt
// name stops generation instead of giving an empty set.
ojson opening_set(const std::string& id, const std::string& kind, const Pose& start, bool active) {
  ojson set = object(id, "Set_" + kind);
  if (!active) inactive(set);
  const V3 bus = lift(start.p, 1.6);
  if (kind == "orbit") {
    ojson centre = object(id + ".centre", "OrbitCentre");
    with_position(centre, bus);
    add_child(set, std::move(centre));
    const std::string cam = id + ".camera";
    add_child(set, scene_camera(cam, lift(start.offset(13, 8), 5), bus, kSceneDepth));
    // The script sits on the set itself and finds the camera and the centre by id, so these ids
    // must match the two children added above.
    ojson orbit = component("CameraRotateAround");
    orbit["RotateCamera"] = cam;
    orbit["Player"] = id + ".centre";
    orbit["CheckForRotate"] = true;
    orbit["speed"] = 18;
    add_component(set, std::move(orbit));
    pavement_walkers(set, id, start, 2);
  } else if (kind == "street") {
    add_child(set, scene_camera(id + ".camera", lift(start.offset(-3, 34), 4), bus, kSceneDepth));
    // The car starts 70 m ahead and runs towards the bus, passing 4 m to its left until it is 60 m
    // behind.
    std::vector<V3> lane = {lift(start.offset(-4, 70), 0), lift(start.offset(-4, -60), 0)};
    for (auto& part : path_follower(id + ".car", "PassingCar", traffic_car(id + ".car", 1), lane, 9)) add_child(set, std::move(part));
    add_child(set, spinner(id + ".sign", "BusStopSign", lift(start.offset(5.2, 12), 3.2),
                           body_part("Board", {0, 0, 0}, {1.2, 0.8, 0.08}, "box", "sign_blue"), 60, false, true, false));
  } else if (kind == "door") {
    add_child(set, scene_camera(id + ".camera", lift(start.offset(7.5, kDoorAhead + 5), 2.4),
                                lift(start.offset(1.2, kDoorAhead), 1.3), kSceneDepth));
    pavement_walkers(set, id, start, 1);
  } else if (kind == "crowd") {
    // This kind adds no camera, so the set does not take the view from the chase camera.
    pavement_walkers(set, id, start, 3);
  } else {
    throw std::invalid_argument("unknown opening scene '" + kind + "'");
  }
  return set;
}

// The names must agree with the branches of mid_scene: a kind listed here without a branch there
// would throw when it is built.
const std::vector<std::string>& mid_scene_kinds() {
  static const std::vector<std::string> kinds = {"crossing", "ducks", "parade", "truck", "firetruck", "tram", "roadworks",
                                                 "performers", "mechanic"};
  return kinds;
}

ojson mid_scene(const std::string& id, const std::string& kind, const Pose& at) {
  ojson content = object(id, "Scene_" + kind);
  // The scene is written switched off, so its camera does not take over until something activates
  // it.
  inactive(content);
  add_child(content, scene_camera(id + ".camera", lift(at.offset(9, 16), 4.5), lift(at.offset(0, 6), 1.2), kSceneDepth));
  // Sends a body back and forth over the road. A higher k moves the line further ahead and widens
  // it: k = 0 crosses 8 m ahead between -7 and 7, k = 3 crosses 12.5 m ahead between -10 and 10.
  // The id is made of name and k, so a pair may be used once per scene.
  auto across = [&](const std::string& name, ojson body, int k, double speed) {
    const double ahead = 8 + 1.5 * k;
    std::vector<V3> loop = {lift(at.offset(-7 - k, ahead), 0.05), lift(at.offset(7 + k, ahead), 0.05)};
    for (auto& part : path_follower(id + "." + name + std::to_string(k), name + std::to_string(k), std::move(body), loop, speed))
      add_child(content, std::move(part));
  };
  // Runs a body down the road from 80 m ahead to 40 m behind. The id has no number, so one name
  // serves one body.
  auto along = [&](const std::string& name, ojson body, double side, double speed) {
    std::vector<V3> loop = {lift(at.offset(side, 80), 0), lift(at.offset(side, -40), 0)};
    for (auto& part : path_follower(id + "." + name, name, std::move(body), loop, speed)) add_child(content, std::move(part));
  };
  if (kind == "crossing") {
    for (int k = 0; k < 4; ++k) across("Child", person_body(k, 0.7), k, 1.2);
  } else if (kind == "ducks") {
    for (int k = 0; k < 5; ++k) across("Duck", body_part("Duck", {0, 0.2, 0}, {0.35, 0.35, 0.5}, "sphere", "duck_yellow"), k, 0.8);
  } else if (kind == "parade") {
    for (int k = 0; k < 4; ++k) across("Marcher", person_body(k + 4), k, 1.0);
    add_child(content, spinner(id + ".float", "ParadeFloat", lift(at.offset(-6, 12), 1.5),
                               body_part("Float", {0, 0, 0}, {3, 2, 3}, "cylinder", "sign_red"), 30, false, true, false));
  } else if (kind == "truck") {
    // The truck has no mover and stands on the driving line, while the worker crosses at 8 m,
    // between the bus and the truck's centre at 14 m.
    add_child(content, body_part("DeliveryTruck", lift(at.offset(0, 14), 1.6), {2.4, 3.0, 7}, "box", "car_white"));
    across("Worker", person_body(6), 0, 1.0);
  } else if (kind == "firetruck") {
    along("FireEngine", body_part("FireEngine", {0, 1.5, 0}, {2.5, 2.8, 9}, "box", "sign_red"), -2, 14);
  } else if (kind == "tram") {
    across("Tram", body_part("Tram", {0, 1.7, 0}, {14, 3.2, 2.6}, "box", "sign_blue"), 0, 5);
  } else if (kind == "roadworks") {
    add_child(content, spinner(id + ".mixer", "ConcreteMixer", lift(at.offset(-1, 14), 1.8),
                               body_part("Drum", {0, 0, 0}, {1.6, 2.4, 1.6}, "cylinder", "sign_yellow"), 90, true, false, false));
    across("Worker", person_body(7), 0, 0.9);
  } else if (kind == "performers") {
    // The three stand 3 m apart at -3, 0 and 3, centred on the driving line, and turn on the spot
    // about the vertical axis.
    for (int k = 0; k < 3; ++k)
      add_child(content, spinner(id + ".dancer" + std::to_string(k), "Dancer" + std::to_string(k),
                                 lift(at.offset(-3 + 3 * k, 12), 0.15), person_body(k + 1), 120, false, true, false));
  } else if (kind == "mechanic") {
    across("Mechanic", person_body(3), 0, 1.0);
    add_child(content, spinner(id + ".fan", "CeilingFan", lift(at.offset(0, 8), 7),
                               body_part("Blades", {0, 0, 0}, {5, 0.1, 0.5}, "box", "steel"), 180, false, true, false));
  } else {
    throw std::invalid_argument("unknown mid-route scene '" + kind + "'");
  }
  return content;
}

ojson workshop_scene(const std::string& id, const Pose& at) {
  ojson scene = object(id, "FinalCutScene");
  inactive(scene);
  // Depth 6 puts this camera above the other scene cameras at 5, so it wins if one of them is
  // still shown. It stands ahead of the pose and looks back, towards the mechanics 14 m behind it.
  add_child(scene, scene_camera(id + ".camera", lift(at.offset(10, 14), 5), lift(at.offset(0, -4), 1.5), 6));
  for (int k = 0; k < 3; ++k) {
    ojson m = object(id + ".mechanic" + std::to_string(k), "Mechanic" + std::to_string(k));
    with_position(m, lift(at.offset(-2.5 + 2.5 * k, -14), 0));
    add_component(m, mesh("person", shirt(k + 6)));
    add_component(m, animator({"Idle", "Repair"}, "Repair"));
    add_child(scene, std::move(m));
  }
  add_child(scene, spinner(id + ".wheel", "SpareWheel", lift(at.offset(3.5, -16), 0.6),
                           body_part("Wheel", {0, 0, 0}, {1.1, 0.35, 1.1}, "cylinder", "tyre"), 90, true, false, false));
  return scene;
}

}  // namespace br::content
