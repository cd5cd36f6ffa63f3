#pragma once
// The police car's body: a deformable shell above 5,000 vertices, hood, trunk lid, doors and
// bumpers on joints, the damage component (saved as "PoliceCar"), the body-tilt root that the
// parts are held to, and a trailer hitch on the add-on hub.

namespace eng {
class GameObject;
class Mesh;
}

namespace content {

// A box mesh of the given size centred at centre, each face a grid of cells x cells quads.
eng::Mesh& GridBoxMesh(const char* name, const float centre[3], const float size[3], int cells);

// Adds the body to a car template's root (which already carries its "Other Addons" hub).
void AddPoliceCarBody(eng::GameObject& root);

}  // namespace content
