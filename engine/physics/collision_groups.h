// Bullet collision filter groups of the physics world. Static things never test against
// each other, and wheel rays look only at solid things.
#pragma once

namespace br::collision_group {

inline constexpr int kStatic = 1 << 6;         // solid colliders without a rigid body
inline constexpr int kStaticTrigger = 1 << 7;  // trigger volumes without a rigid body
inline constexpr int kBody = 1 << 8;           // rigid bodies (their compound of solid colliders)
inline constexpr int kBodyTrigger = 1 << 9;    // trigger colliders that ride on a rigid body

inline constexpr int kSolid = kStatic | kBody;
inline constexpr int kMoving = kBody | kBodyTrigger;
inline constexpr int kAll = kStatic | kStaticTrigger | kBody | kBodyTrigger;

// What each group tests against.
inline constexpr int mask_of(int group) { return (group & kMoving) ? kAll : kMoving; }

}  // namespace br::collision_group
