#pragma once
// The records of the area search: points to look at, containers addressing them by index,
// blocks grouping nearby points, a stack of spare blocks, and investigated positions.
#include <memory>
#include <vector>

#include "engine/core/math.h"

namespace Ostrim {

struct SearchPoint {
  eng::Vec3 Position{0};
  // The side the point faces (away from the cover for cover points).
  eng::Vec3 Normal{0};
  // Where a searcher coming from behind the point stands first.
  eng::Vec3 ApproachPosition{0};
  bool HasNormal = false;
  // How far one sees at the point; unknown (very far) until computed.
  float Visibility = 9999999;
  // Neighbours along a chain of covers, -1 when none.
  int Left = -1;
  int Right = -1;
  // Counts as investigated only when the searcher stands on it.
  bool RequiresReaching = false;

  SearchPoint() = default;
  SearchPoint(const eng::Vec3& position, const eng::Vec3& approachPosition, const eng::Vec3& normal,
              bool requiresReaching)
      : Position(position), Normal(normal), ApproachPosition(approachPosition), HasNormal(true),
        RequiresReaching(requiresReaching) {}
  SearchPoint(const eng::Vec3& position, const eng::Vec3& normal, bool requiresReaching)
      : SearchPoint(position, position, normal, requiresReaching) {}
  SearchPoint(const eng::Vec3& position, bool requiresReaching)
      : Position(position), ApproachPosition(position), RequiresReaching(requiresReaching) {}

  // Sets Visibility to the view distance at the point after the sight zones around it.
  void CalcVisibility(float viewDistance, bool isAlerted);
};

// A position investigated, stamped with the time since the scene loaded.
struct InvestigatedPoint {
  eng::Vec3 Position{0};
  float Time = 0;

  InvestigatedPoint() = default;
  explicit InvestigatedPoint(const eng::Vec3& position);
  InvestigatedPoint(const eng::Vec3& position, float time) : Position(position), Time(time) {}
};

// Points addressed by index; copies keep the order, so indices stay valid across them.
struct SearchPointData {
  std::vector<SearchPoint> Points;

  int Add(const SearchPoint& point) {
    Points.push_back(point);
    return static_cast<int>(Points.size()) - 1;
  }
  void Clear() { Points.clear(); }
  void WriteTo(SearchPointData& other) const { other.Points.assign(Points.begin(), Points.end()); }
  void LinkRight(int a, int b) {
    Points[static_cast<size_t>(a)].Right = b;
    Points[static_cast<size_t>(b)].Left = a;
  }
};

// A group of nearby points of one container. Its two index lists are shared, so a block
// copied from one list into another is the same block in both, centre apart: the centre is
// part of the copy, which is why blocks are changed where they sit.
struct SearchBlock {
  SearchPointData* Data = nullptr;
  std::shared_ptr<std::vector<int>> Indices = std::make_shared<std::vector<int>>();
  std::shared_ptr<std::vector<int>> InvestigatedIndices = std::make_shared<std::vector<int>>();
  eng::Vec3 Center{0};
  eng::Vec3 Sum{0};
  int Index = 0;

  SearchBlock() = default;
  explicit SearchBlock(SearchPointData* data) : Data(data) {}

  int Count() const { return static_cast<int>(Indices->size()); }
  bool Empty() const { return Indices->empty(); }
  // The point of the pending entry i.
  const SearchPoint& Get(int i) const { return Data->Points[static_cast<size_t>((*Indices)[static_cast<size_t>(i)])]; }
  // Files a pending point; the centre follows the points added.
  void Add(int pointIndex);
  // Moves the pending entry i to the investigated ones.
  void Investigate(int i);
  // Near the centre, or near a pending point with a clear line to it.
  bool IsClose(const SearchPoint& point, float threshold) const;
  void Clear();
  // Copies everything but the container into the other block's own lists.
  void WriteTo(SearchBlock& other) const;
};

// Spare blocks of one container, so that repeated searches reuse their lists.
class SearchBlockCache {
 public:
  explicit SearchBlockCache(SearchPointData* data) : data_(data) {}
  // The block given last, cleared, or a new block on the container.
  SearchBlock Take();
  void Give(const SearchBlock& block) { spare_.push_back(block); }
  int Spare() const { return static_cast<int>(spare_.size()); }

 private:
  SearchPointData* data_;
  std::vector<SearchBlock> spare_;
};

}  // namespace Ostrim
