#pragma once
// The motorbike's mesh skid marks. One `Skidmarks` per scene holds a ring of `maxMarks` mark
// sections; wheels add marks chained to their previous one, and late in any frame with a new
// mark the ribbon mesh is rebuilt from every section whose previous mark is still in the ring.
// Once 1024 marks are laid the oldest section is reused.
//
// The first late update adds a `WheelSkidmarks` to every wheel collider of a bike in the scene
// (cars and traffic lay their own marks through the vehicle package). The bike switches each
// wheel's component on only while that wheel touches ground.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng {
class WheelCollider;
}

struct markSection {
  eng::Vec3 pos{0};
  eng::Vec3 normal{0};
  eng::Vec4 tangent{0};
  eng::Vec3 posl{0};
  eng::Vec3 posr{0};
  float intensity = 0;
  int lastIndex = -1;
};

class Skidmarks : public eng::Component {
  ENG_COMPONENT(Skidmarks)
  Skidmarks() = default;
  Skidmarks(const Skidmarks&) = default;

  int maxMarks = 1024;
  float markWidth = 0.275f;
  float groundOffset = 0.02f;
  float minDistance = 0.1f;  // kept for the scene data; marks are not thinned
  int indexShift = 0;
  int numMarks = 0;
  eng::Transient<std::vector<markSection>> skidmarks;
  bool updated = false;
  bool skidmake = false;

  // Adds a mark and answers its index (the count before it), or -1 for a negative intensity.
  // Intensity is capped at 1; lastIndex -1 starts a new chain.
  int AddSkidMark(const eng::Vec3& pos, const eng::Vec3& normal, float intensity, int lastIndex);
  // The ribbon from the current ring (run late in frames with new marks).
  void RebuildMesh();
  // Sections drawn by the last rebuild.
  int segmentCount() const { return segments_; }

  void Awake() override;
  void Start() override;
  void LateUpdate() override;

 private:
  void AddWheelComponents();
  int segments_ = 0;
  struct Buffers {
    std::vector<eng::Vec3> vertices, normals;
    std::vector<eng::Vec4> tangents;
    std::vector<eng::Color> colors;
    std::vector<eng::Vec2> uvs;
    std::vector<int> triangles;
  };
  eng::Transient<Buffers> buffers_;
};

class WheelSkidmarks : public eng::Component {
  ENG_COMPONENT(WheelSkidmarks)
  WheelSkidmarks() = default;
  WheelSkidmarks(const WheelSkidmarks&) = default;

  eng::Ref<eng::GameObject> skidCaller;
  float startSlipValue = 0.4f;
  eng::Ref<Skidmarks> skidmarks;
  int lastSkidmark = -1;
  eng::Ref<eng::WheelCollider> wheel_col;

  void Start() override;
  void FixedUpdate() override;
  void OnDisable() override;
};
