// A pass visits its awake members in join order however they drop out and wake again: the
// order rests on the join stamps, kept apart from the members and moved as gaps close.
#include "engine/core/wake_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Member {
  int id = 0;
  int work = 0;  // passes left with work
  eng::WakeSlot slot;
};

class WakeListTest : public ::testing::Test {
 protected:
  eng::WakeList<Member> list;
  std::vector<Member> m = std::vector<Member>(6);
  void SetUp() override {
    for (int i = 0; i < 6; ++i) {
      m[i].id = i;
      list.Join(m[i], m[i].slot, false);
    }
  }
  void Wake(int i, int work) {
    m[i].work = work;
    list.Wake(m[i], m[i].slot);
  }
  // One pass; `during` runs after the first member visited, answering nothing.
  template <class F>
  std::vector<int> Pass(F during) {
    std::vector<int> seen;
    list.Run(
        [&](Member& x) {
          seen.push_back(x.id);
          if (seen.size() == 1) during();
          return --x.work > 0;
        },
        [](Member& x) -> eng::WakeSlot& { return x.slot; }, [](Member& x) { return &x; });
    return seen;
  }
  std::vector<int> Pass() {
    return Pass([] {});
  }
};

TEST_F(WakeListTest, MembersWokenAfterGapsClosedKeepJoinOrder) {
  Wake(4, 9);
  Wake(0, 9);
  Wake(2, 1);  // drops after one pass, so 4 moves down over its place
  Wake(5, 9);
  EXPECT_EQ(Pass(), (std::vector<int>{0, 2, 4, 5}));
  EXPECT_EQ(list.awakeCount(), 3u);
  // Woken again, 2 goes back between 0 and 4; 3 and 1 find their places beside the moved ones.
  Wake(2, 9);
  Wake(3, 9);
  Wake(1, 9);
  EXPECT_EQ(Pass(), (std::vector<int>{0, 1, 2, 3, 4, 5}));

  // Some leave, outside a pass and during one; one wakes during a pass and joins the next.
  list.Leave(m[3], m[3].slot);
  m[1].work = 1;
  EXPECT_EQ(Pass([&] { list.Leave(m[4], m[4].slot); }), (std::vector<int>{0, 1, 2, 5}));
  EXPECT_EQ(Pass([&] { list.Join(m[3], m[3].slot, true); }), (std::vector<int>{0, 2, 5}));
  Wake(1, 9);
  list.Join(m[4], m[4].slot, true);
  m[4].work = 9;
  // Rejoined members come last, in the order they joined again.
  EXPECT_EQ(Pass(), (std::vector<int>{0, 1, 2, 5, 3, 4}));
}

}  // namespace
