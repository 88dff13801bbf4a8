// Delivery of one contact report: the scripts on each collider's object, and on the object
// of its rigid body when that is another object, hear of the other collider.
// Depends on engine/core scripts and Collider. Used by the physics world for real contacts
// and for reports made by hand (the console).
#pragma once
#include <vector>

#include "engine/physics/contact_pairs.h"

namespace br {

class Script;

// `receivers` is the caller's kept list of the receivers of every delivery in progress, as a
// stack: a report may make another (the console's reports by hand), whose receivers go above.
// Kept by the caller, so it stops growing.
void deliver_contact(ContactEvent::What what, Collider& a, Collider& b, std::vector<Ref<Script>>& receivers);

}  // namespace br
