// Passenger groups walk kerb -> door -> seat and seat -> door -> kerb; every passenger of a
// group starts about as far from the door as the others, so a group boards within a second
// and the bus, released three seconds after the first one sits, leaves with everybody.
#include "tools/content/people.h"

namespace br::content {
namespace {
constexpr double kWalkSpeed = 1.8;
constexpr double kSpacing = 1.6;  // metres between waiting people
constexpr double kAisleBack = -4.2;  // behind the last row of seats

double spread(int k, int n) { return (k - (n - 1) / 2.0) * kSpacing; }

V3 seat_local(int k) { return {k % 2 == 0 ? -0.55 : 0.55, -0.2, 2.2 - (k / 2)}; }

ojson person(const std::string& id, const std::string& name, V3 at, double heading, int look) {
  ojson o = object(id, name);
  with_position(o, at);
  with_rotation(o, {0, heading, 0});
  add_component(o, mesh("person", shirt(look)));
  return o;
}

ojson id_list(std::initializer_list<std::string> ids) {
  ojson a = ojson::array();
  for (const auto& s : ids) a.push_back(s);
  return a;
}

ojson walker(const char* type, ojson points, const std::string& seat, bool enabled) {
  ojson w = component(type);
  w["enabled"] = enabled;
  w["points"] = std::move(points);
  w["speed"] = kWalkSpeed;
  w["Passenger_Point"] = seat;
  return w;
}

// Door points of a stop: just outside the door on the road, just inside on the floor, and
// the back of the aisle. Boarding ends at the back: the walker retries its arrival whenever
// the passenger comes near its last point, and a bus driving off carries its seated
// passengers forward, away from the back of the aisle where they stood at the stop.
struct Door {
  std::string outside, inside, back;
};
Door door_points(const StopFrame& s, PathPoints& paths, const std::string& tag) {
  return {paths.point(at_height(s.stop.offset(2.0, kDoorAhead), 0.02), tag + "DoorOutside"),
          paths.point(at_height(s.stop.offset(0.7, kDoorAhead - 0.6), kFloorY), tag + "DoorInside"),
          paths.point(at_height(s.stop.offset(0, kAisleBack), kFloorY), tag + "AisleBack")};
}

// Alighting: out through the door to a spot on the pavement, then a step further away so
// the arrival is not retried on every frame.
ojson alighting(const StopFrame& s, const Door& d, int k, int n, double shift, PathPoints& paths, const std::string& tag) {
  const double ahead = kDoorAhead + shift + spread(k, n);
  const std::string kerb = paths.point(at_height(s.stop.offset(s.stand_side, ahead), s.ground), tag + "Kerb" + std::to_string(k));
  const std::string stand = paths.point(at_height(s.stop.offset(s.stand_side + 0.9, ahead), s.ground), tag + "Stand" + std::to_string(k));
  return walker("PassengerDrop", id_list({d.inside, d.outside, kerb}), stand, false);
}
}  // namespace

std::string PathPoints::point(V3 at, const std::string& name) {
  const std::string id = prefix + "." + name;
  ojson o = object(id, name);
  with_position(o, at);
  add_child(container, std::move(o));
  return id;
}

ojson waiting_group(const GroupPlan& g, const StopFrame& board, const StopFrame* alight, PathPoints& paths) {
  ojson group = object(g.id, "PassengerGroup");
  if (g.hidden) inactive(group);
  const std::string tag = g.id.substr(g.id.find('.') + 1);
  const Door in = door_points(board, paths, tag + "Board");
  const StopFrame& off = alight ? *alight : board;
  const Door out = door_points(off, paths, tag + "Alight");
  for (int k = 0; k < g.count; ++k) {
    const double ahead = kDoorAhead + spread(k, g.count);
    std::string seat;
    if (g.world_seats) {
      const V3 s = seat_local(g.first_seat + k);
      seat = paths.point(at_height(board.stop.offset(s.x, s.z), kBusY + s.y), tag + "Seat" + std::to_string(k));
    } else {
      seat = "seat" + std::to_string(g.first_seat + k);
    }
    ojson p = person(g.id + ".p" + std::to_string(k), "Passenger" + std::to_string(k),
                     at_height(board.stop.offset(board.stand_side, ahead), board.ground), board.stop.heading - 90, k + g.first_seat);
    add_component(p, animator({"Idle", "Walk", "Sit"}, "Idle"));
    add_component(p, walker("PassengerPick", id_list({in.outside, in.inside, in.back}), seat, g.walk_on_show));
    add_component(p, alighting(off, out, k, g.count, g.alight_ahead, paths, tag));
    add_child(group, std::move(p));
  }
  return group;
}

ojson seated_group(const std::string& id, int first_seat, const StopFrame& alight, PathPoints& paths) {
  ojson group = object(id, "SeatedPassengers");
  const std::string tag = id.substr(id.find('.') + 1);
  const Door out = door_points(alight, paths, tag + "Alight");
  for (int k = 0; k < 4; ++k) {
    const std::string seat = "seat" + std::to_string(first_seat + k);
    ojson p = person(id + ".p" + std::to_string(k), "Passenger" + std::to_string(k), seat_local(first_seat + k), 0, k + 5);
    add_component(p, animator({"Idle", "Walk", "Sit"}, "Sit"));
    add_component(p, walker("PassengerPick", id_list({seat}), seat, false));
    add_component(p, alighting(alight, out, k, 4, 0, paths, tag));
    add_child(group, std::move(p));
  }
  return group;
}

ojson standing_figures(const std::string& id, int count, const StopFrame& board) {
  ojson group = object(id, "WaitingFigures");
  for (int k = 0; k < count; ++k)
    add_child(group, person(id + ".f" + std::to_string(k), "Figure" + std::to_string(k),
                            at_height(board.stop.offset(board.stand_side, kDoorAhead + spread(k, count)), board.ground),
                            board.stop.heading - 90, k));
  return group;
}

ojson bystanders(const std::string& id, const StopFrame& at) {
  ojson group = object(id, "Bystanders");
  for (int k = 0; k < 4; ++k) {
    ojson p = person(id + ".b" + std::to_string(k), "Bystander" + std::to_string(k),
                     at_height(at.stop.offset(at.stand_side + 0.8, spread(k, 4) * 1.4), at.ground), at.stop.heading - 90, k + 3);
    add_component(p, animator({"Idle", "Clapping"}, "Idle"));
    add_child(group, std::move(p));
  }
  return group;
}

}  // namespace br::content
