/*
 * Enter prepares the actor's search component and stores it in values.SearchState; Update then
 * advances the search by one step per call. A step chooses a block and a point if none is held,
 * aims and moves, glances around at intervals and decides whether the point is done. All progress
 * lives in AISearchState, so Enter has to run first. The action finishes when no block is pending
 * and no point is held.
 */
#include "ai_graph/actions/search.h"

#include <limits>

#include "ai_graph/actions/action_util.h"
#include "ai_graph/class_registry.h"
#include "ai_graph/state.h"
#include "characters/actors/actor.h"
#include "characters/search/ai_search_state.h"
#include "engine/core/time.h"

namespace Ostrim::AI {

using namespace ActionUtil;

std::vector<Field> Search::Fields() {
  return {{"InitialPosition", &InitialPosition},
          {"VerifyHeight", &VerifyHeight},
          {"FieldOfView", &FieldOfView},
          {"WalkDistance", &WalkDistance}};
}

// Without an actor nothing is prepared, and Update then finishes at once.
void Search::Enter(State& state, int /*layer*/, ActionState& values) {
  Ostrim::Actor* actor = state.Actor();
  if (!actor) return;
  AISearchState* search = actor->GetComponent<AISearchState>();
  if (!search) search = &actor->gameObject().AddComponent<AISearchState>();
  values.SearchState = search;
  const eng::Vec3 initial = state.GetPosition(InitialPosition);
  const SearchPoint point(initial, false);
  // The component may be left over from an earlier search, so its history goes before anything new
  // is entered.
  search->ClearSearchHistory();
  search->startSearch();
  // Ground near the actor counts as searched already. With the initial point 10 units away the
  // radius is 6, which stops 4 units short of that point.
  search->MarkInvestigatedInRegion(PositionOf(*actor), 0.6f * glm::length(initial - PositionOf(*actor)));
  const int index = search->addPoint(point);
  search->setPoint(index, state.Dereference(WalkDistance).Float());
  // With no anchor, the first block picked is simply the nearest one, and it opens a region.
  search->_hasPreviousBlockPosition = false;
  search->_hasSeenThePoint = false;
}

namespace {

// The pending block to search next: near the anchor first, else the nearest to the last point
// (which then opens a new region). Ties keep the first.
int PickBlock(const AISearchState& s, bool& newRegion) {
  // Stays -1 while nothing qualifies. Update calls this only with blocks pending, so the second
  // pass always yields a usable index.
  int best = -1;
  float bestDistance = 0;
  auto consider = [&](bool nearAnchorOnly) {
    for (size_t i = 0; i < s._blocks.size(); ++i) {
      const eng::Vec3 c = s._blocks[i].Center;
      // Distance to the anchor only filters; ranking uses the distance to the search position. A
      // block exactly 64 away is already outside.
      if (nearAnchorOnly && !(glm::length(c - s._previousBlockPosition) < Search::kRegionDistance)) continue;
      const float d = glm::length(c - s._searchPosition);
      if (best < 0 || d < bestDistance) {
        best = static_cast<int>(i);
        bestDistance = d;
      }
    }
  };
  newRegion = false;
  if (s._hasPreviousBlockPosition) consider(true);
  if (best < 0) {
    consider(false);
    newRegion = true;
  }
  return best;
}

}  // namespace

AIResult Search::Update(State& state, int /*layer*/, ActionState& values) {
  Ostrim::Actor* actor = state.Actor();
  AISearchState* search = values.SearchState.get();
  if (!actor || !search) return AIResult::Finish();
  const float verifyHeight = state.Dereference(VerifyHeight).Float();
  const float fieldOfView = state.Dereference(FieldOfView).Float();
  const float walkDistance = state.Dereference(WalkDistance).Float();
  const float dt = eng::Time::deltaTime();
  AISearchState& s = *search;

  if (s._blocks.empty() && !s._hasPoint) return AIResult::Finish();

  // The block is copied before the erase that destroys the original, and it is listed as
  // investigated on being picked, not when its points are done.
  if (s._block.Empty() && !s._hasPoint && !s._blocks.empty()) {
    bool newRegion = false;
    const int picked = PickBlock(s, newRegion);
    s._block = s._blocks[static_cast<size_t>(picked)];
    s._blocks.erase(s._blocks.begin() + picked);
    s._investigatedBlocks.push_back(s._block);
    // The anchor moves only when a region opens, so a chain of nearby blocks cannot drag the
    // region along.
    if (newRegion) {
      s._hasPreviousBlockPosition = true;
      s._previousBlockPosition = s._block.Center;
    }
  }

  if (!s._hasPoint) {
    int i = 0;
    float v = 0;
    // The result is a slot within the block, not a point index. If Indices holds 4, 9, 12 and i is
    // 1, point 9 becomes current and slot 1 is marked.
    if (s.findBestPoint(*actor, s._block, i, v)) {
      s._hasSeenThePoint = false;
      s.setPoint((*s._block.Indices)[static_cast<size_t>(i)], walkDistance);
      s._block.Investigate(i);
    }
    if (!s._hasPoint) return AIResult::Hold(0);
  }

  // A one-way latch within this loop: Update never sets it back to false.
  if (!s._hasApproached && !s.shouldApproach(s._point)) s._hasApproached = true;

  s._shouldAim.Set(s.shouldAim(*actor, AISearchState::VerifyDistance), dt, 0.5f);
  // Moving is the default; only a successful aim lets shouldMove veto it.
  bool moveWish = true;
  if (s._shouldAim.Value) {
    if (s.aim(*actor, verifyHeight))
      moveWish = s.shouldMove(*actor, s.investigationDistance(*actor, s._point) - 1, verifyHeight);
  } else {
    s.lookForward(*actor, verifyHeight);
  }
  s._shouldMove.Set(moveWish, dt, 0.5f);
  s._shouldRun.Set(s.shouldRun(*actor, walkDistance), dt, 0.5f);
  if (s._shouldMove.Value) {
    if (s._shouldRun.Value) s.run(*actor);
    else s.walk(*actor);
  }

  // The timer restarts at a full interval without carrying over the remainder. With dt 0.1 it runs
  // 0.25, 0.15, 0.05, -0.05, so glances come every third update.
  s._checkWait -= dt;
  if (!(s._checkWait > std::numeric_limits<float>::denorm_min())) {
    s.glimpse(*actor, s._block, AISearchState::VerifyDistance, verifyHeight, 180);
    // Walks backwards so that an erase does not shift blocks still to be visited. The block is a
    // reference into the vector and must be copied out before it is erased.
    for (int b = static_cast<int>(s._blocks.size()) - 1; b >= 0; --b) {
      SearchBlock& block = s._blocks[static_cast<size_t>(b)];
      s.glimpse(*actor, block, AISearchState::VerifyDistance, verifyHeight, 180);
      if (block.Empty()) {
        s._investigatedBlocks.push_back(block);
        s._blocks.erase(s._blocks.begin() + b);
      }
    }
    s._checkWait = kGlanceInterval;
  }

  // Without aiming, a point is done as soon as it can be investigated. While aiming it must stay
  // so for over 0.3 seconds: at dt 0.25 the first update zeroes the timer, the next two test 0 and
  // 0.25, and the fourth tests 0.5 and finishes.
  if (s.canBeInvestigated(*actor, s._point, AISearchState::VerifyDistance, verifyHeight, fieldOfView)) {
    if (!s._shouldAim.Value) {
      s.finishInvestigatingThePoint();
      s._hasSeenThePoint = false;
    } else if (!s._hasSeenThePoint) {
      s._hasSeenThePoint = true;
      s._lookAtPointTimer = 0;
    } else {
      if (s._lookAtPointTimer > 0.3f) {
        s.finishInvestigatingThePoint();
        s._hasSeenThePoint = false;
      }
      s._lookAtPointTimer += dt;
    }
  } else {
    // Losing the point discards the time gathered so far, so the look must be uninterrupted.
    s._hasSeenThePoint = false;
  }
  return AIResult::Hold(0);
}

}  // namespace Ostrim::AI

using namespace Ostrim::AI;

OSTRIM_AI_CLASS(Search, Action) { return Marks().Folder("Complex").Success("Done").AllowCrouch(); }
