#pragma once
// The police car's own lamps: low and high beams and front indicators at the nose; brake,
// tail and reverse lamps and rear indicators at the tail, facing backwards.

namespace eng {
class GameObject;
}

namespace content {

// Adds a direct child "Lights" of a car template's root holding the lamps and their manager.
void AddPoliceCarLamps(eng::GameObject& root);

}  // namespace content
