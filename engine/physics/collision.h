#pragma once
// Contact records handed to OnCollisionEnter/Stay/Exit.
//
// One Collision describes one pair of colliders as seen from the receiving side: "other" is
// the collider of the other object. Pointers are valid during the callback (and, since
// destruction is deferred, until the end of the frame).
//  - normal points from the other collider toward this one (a box resting on the ground gets
//    normals pointing up);
//  - separation is negative while the shapes overlap;
//  - impulse is the total impulse the solver applied to this side during the step;
//  - relativeVelocity is the other body's velocity minus this one's at the contact, taken
//    before the step (so an impact reports its approach speed); a static side counts as 0.
// OnCollisionExit gets a record without contacts; its other collider may be switched off.
#include <vector>

#include "engine/core/math.h"

namespace eng {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct ContactPoint {
  Vec3 point{0};
  Vec3 normal{0};
  Vec3 impulse{0};
  float separation = 0;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

struct Collision {
  Collider* collider = nullptr;      // the other collider
  Rigidbody* rigidbody = nullptr;    // the other collider's body (none when static)
  GameObject* gameObject = nullptr;  // the other collider's object
  Transform* transform = nullptr;    // that object's transform
  std::vector<ContactPoint> contacts;
  Vec3 impulse{0};
  Vec3 relativeVelocity{0};

  int contactCount() const { return static_cast<int>(contacts.size()); }
  const ContactPoint& GetContact(int i) const { return contacts[static_cast<size_t>(i)]; }
};

}  // namespace eng
