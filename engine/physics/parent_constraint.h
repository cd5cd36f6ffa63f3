#pragma once
// ParentConstraint: moves its object as if it were a child of one or more source transforms.
//
// Each source contributes source.TransformPoint(translationOffset) and
// source.rotation * FromEuler(rotationOffset); sources are blended by their weights, the result
// is blended with the rest pose (translationAtRest / rotationAtRest, in the parent's space) by
// the constraint's weight, and only the constrained axes are written (world axes; others keep
// the object's current values). The pose is applied once per frame after LateUpdate (and once
// when the constraint is switched on); nothing happens while it is switched off or
// constraintActive is false, and with a total source weight of 0 the rest pose applies.
// An object with a dynamic Rigidbody is teleported by these writes, as any transform write.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

struct Axis {
  enum : int { None = 0, X = 1, Y = 2, Z = 4, All = 7 };
};

struct ConstraintSource {
  Ref<Transform> sourceTransform;
  float weight = 1;
};

// Aligned so the frame's pass reads two of its cache lines: the component base's last one,
// with constraintActive and weight, and the next, with the axes, the rest pose and the
// sources' storage.
class alignas(64) ParentConstraint final : public Component {
  ENG_COMPONENT(ParentConstraint)
  bool constraintActive = true;
  bool locked = true;  // scene data; offsets are never recomputed by this implementation
  float weight = 1;
  int translationAxis = Axis::All;
  int rotationAxis = Axis::All;
  Vec3 translationAtRest{0};
  Vec3 rotationAtRest{0};

  int sourceCount() const { return static_cast<int>(sources_.size()); }
  int AddSource(const ConstraintSource& s);
  void RemoveSource(int index);
  ConstraintSource GetSource(int index) const;
  void SetSource(int index, const ConstraintSource& s);
  void SetSources(const std::vector<ConstraintSource>& s);
  Vec3 GetTranslationOffset(int index) const;
  void SetTranslationOffset(int index, const Vec3& v);
  Vec3 GetRotationOffset(int index) const;
  void SetRotationOffset(int index, const Vec3& euler);

  // Applies the constraint now (the physics system calls it after LateUpdate).
  void Apply();

  ~ParentConstraint() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  // An euler rotation and its quaternion, kept while the angles stay the same (Apply runs
  // every frame; the angles rarely change).
  struct EulerMemo {
    Vec3 euler{0};
    Quat rotation{1, 0, 0, 0};
    bool valid = false;
    const Quat& Of(const Vec3& e);
  };
  // What Apply reads of a source fills exactly one cache line (the euler angles the offset's
  // quaternion came from are kept after it, for GetRotationOffset). The offset's quaternion is
  // worked out whenever the offset is set (only SetRotationOffset sets it).
  struct alignas(64) Entry {
    Ref<Transform> sourceTransform;
    float weight = 1;
    Vec3 translationOffset{0};
    Quat offsetRotation = FromEuler(Vec3(0));
    Vec3 rotationOffset{0};
    ConstraintSource source() const { return {sourceTransform, weight}; }
    void Set(const ConstraintSource& s) {
      sourceTransform = s.sourceTransform;
      weight = s.weight;
    }
  };
  std::vector<Entry> sources_;
  EulerMemo restRotation_;
};

}  // namespace eng
