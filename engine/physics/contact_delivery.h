// Delivery of one contact report: the scripts on each collider's object, and on the object
// of its rigid body when that is another object, hear of the other collider.
// Depends on engine/core scripts and Collider. Used by the physics world for real contacts
// and for reports made by hand (the console).
#pragma once
#include "engine/physics/contact_pairs.h"

namespace br {

void deliver_contact(ContactEvent::What what, Collider& a, Collider& b);

}  // namespace br
