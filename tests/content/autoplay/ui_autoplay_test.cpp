// The autoplay actions shared by every scene: widgets, keys, stored values, network and walking.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/autoplay.h"
#include "content/autoplay/ui_autoplay.h"
#include "content/autoplay/vehicle_autoplay.h"
#include "content/registry.h"
#include "engine/core/scene.h"
#include "engine/core/settings_store.h"
#include "engine/device/application.h"
#include "engine/input/legacy.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "tests/support/engine_test.h"

namespace {

using namespace eng;
using namespace eng::ui;

// Holds the UI and vehicle handlers together, because a name such as "release" has a meaning in
// both and the tests need the handler that scripts would get.
class UiAutoplayTest : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    content::RegisterAll();
    // UI handlers go in first and vehicle handlers after, so where both lists have a name the
    // vehicle entry is the one kept.
    for (auto& [kind, handler] : content::UiAutoplayActions()) handlers[kind] = handler;
    for (auto& [kind, handler] : content::VehicleAutoplayActions()) handlers[kind] = handler;
    // A failure left by an earlier test would otherwise be taken for one of this test's own.
    std::string drop;
    content::TakeAutoplayFailure(drop);
  }
  bool Run(const std::string& kind, const std::string& json, std::string* error = nullptr) {
    std::string err;
    bool ok = handlers.at(kind)(nlohmann::json::parse(json), err);
    if (error) *error = err;
    return ok;
  }
  std::map<std::string, content::AutoplayHandler> handlers;
};

TEST_F(UiAutoplayTest, WidgetActionsReachTheWidgetOrSayWhyNot) {
  GameObject& canvas = CreateCanvas("Canvas");
  GameObject& okGo = CreateRect("OK", canvas.transform(), {0, 0}, {200, 80});
  okGo.AddComponent<Image>();
  auto& ok = okGo.AddComponent<Button>();
  int clicks = 0;
  ok.onClick.AddListener([&] { ++clicks; });
  GameObject& fieldGo = CreateRect("Name", canvas.transform(), {0, 200}, {200, 80});
  fieldGo.AddComponent<Image>();
  auto& field = fieldGo.AddComponent<InputField>();
  std::string ended;
  field.onEndEdit.AddListener([&](const std::string& t) { ended = t; });

  // A widget can be named by its path, as here, or by its bare name, as in the calls below.
  EXPECT_TRUE(Run("click", R"({"widget": "Canvas/OK"})"));
  // No frame has run since the call, so the click reaches the listener at once.
  EXPECT_EQ(clicks, 1);
  std::string err;
  // The button stays active and can be found, which keeps this refusal apart from that of a
  // missing widget.
  ok.interactable = false;
  EXPECT_FALSE(Run("click", R"({"widget": "OK"})", &err));
  EXPECT_NE(err.find("cannot be used"), std::string::npos) << err;
  EXPECT_FALSE(Run("click", R"({"widget": "Missing"})", &err));
  EXPECT_NE(err.find("no active widget 'Missing'"), std::string::npos) << err;
  EXPECT_FALSE(Run("click", R"({})", &err));

  EXPECT_TRUE(Run("type", R"({"widget": "Name", "text": "Sam"})"));
  EXPECT_EQ(field.text(), "Sam");
  // Typing also ends the edit, so listeners for the finished text hear of it without a further
  // action.
  EXPECT_EQ(ended, "Sam");
  EXPECT_FALSE(Run("type", R"({"widget": "OK", "text": "x"})", &err));
  EXPECT_NE(err.find("not a text field"), std::string::npos);

  // "release" with a widget lets go of the widget; with an input it keeps its vehicle meaning.
  EXPECT_FALSE(Run("release", R"({"widget": "Name"})", &err));
  EXPECT_TRUE(Run("release", R"({"input": "throttle"})"));
}

TEST_F(UiAutoplayTest, KeysStoredValuesAndNetwork) {
  // A press holds the key down until a release is sent, and the input shows either change after
  // the next frame.
  EXPECT_TRUE(Run("key", R"({"key": "e", "action": "press"})"));
  Frame();
  EXPECT_TRUE(input::Input::GetKey(input::KeyCode::E));
  EXPECT_TRUE(Run("key", R"({"key": "e", "action": "release"})"));
  Frame();
  EXPECT_FALSE(input::Input::GetKey(input::KeyCode::E));
  std::string err;
  EXPECT_FALSE(Run("key", R"({"key": "nope"})", &err));
  // A known key with an action that does not exist is refused as well as an unknown key.
  EXPECT_FALSE(Run("key", R"({"key": "e", "action": "hold"})", &err));

  EXPECT_TRUE(Run("setint", R"({"key": "coins", "value": 5000})"));
  EXPECT_EQ(SettingsStore::GetInt("coins"), 5000);
  // A fraction is refused, not rounded.
  EXPECT_FALSE(Run("setint", R"({"key": "coins", "value": 1.5})"));
  // 99999999999 is a whole number but far above 2147483647, the greatest a 32-bit int holds; it is
  // refused instead of being cut down to some other value.
  EXPECT_FALSE(Run("setint", R"({"key": "coins", "value": 99999999999})"));

  EXPECT_TRUE(Run("network", R"({"state": "wifi"})"));
  EXPECT_EQ(Application::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
  EXPECT_TRUE(Run("network", R"({"state": "offline"})"));
  EXPECT_EQ(Application::internetReachability(), NetworkReachability::NotReachable);
  EXPECT_FALSE(Run("network", R"({"state": "5g"})"));
}

TEST_F(UiAutoplayTest, WalkToReachesAnObjectAndFailsLateWhenItCannot) {
  SceneManager::LoadSceneNow("OnFootTest");
  Frames(5);
  std::string err;
  // A name that matches nothing fails at the call, unlike a place that cannot be reached, which is
  // known only later.
  EXPECT_FALSE(Run("walkto", R"({"target": "Nowhere"})", &err));
  ASSERT_TRUE(Run("walkto", R"({"point": [6, 0, -6], "radius": 1.5, "timeout": 20})"));
  // Runs for the whole timeout, so a walk that did not arrive would have reported its failure by
  // now.
  Seconds(20);
  std::string why;
  EXPECT_FALSE(content::TakeAutoplayFailure(why)) << why;
  GameObject* officer = GameObject::Find("Officer");
  ASSERT_NE(officer, nullptr);
  Vec3 d = officer->transform().position() - Vec3(6, 0, -6);
  // Height is left out, as the officer's origin need not lie at y = 0.
  d.y = 0;
  // Half a unit wider than the radius of 1.5, to leave room for the last step.
  EXPECT_LT(Magnitude(d), 2.0f);

  // Behind the wall and far away: not reached in one second, reported once the time is up.
  ASSERT_TRUE(Run("walkto", R"({"point": [0, 0, 25], "timeout": 1})"));
  Seconds(1.5);
  // The call itself returned true, so the failure can only arrive this way, once the 1 s limit has
  // passed.
  ASSERT_TRUE(content::TakeAutoplayFailure(why));
  EXPECT_NE(why.find("not reached in time"), std::string::npos) << why;
}

TEST(AutoplayScript, TheFirstActionThatCannotBeDoneStopsTheScript) {
  patrol::Autoplay::RegisterAction("fails", [](const nlohmann::json&, std::string& e) {
    e = "no such thing";
    return false;
  });
  int ran = 0;
  // The comma first raises the counter and then returns true, which counts the run and reports
  // success. The other counting actions below work in the same way.
  patrol::Autoplay::RegisterAction("count", [&](const nlohmann::json&, std::string&) { return ++ran, true; });
  patrol::Autoplay a;
  std::string err;
  ASSERT_TRUE(a.LoadText(R"({"actions": [{"at": 0, "do": "count"}, {"at": 1, "do": "fails"},
                                          {"at": 1, "do": "count"}]})", err)) << err;
  // Tick is given the script's time, not the step since the last call: 0.5 and then 2 means two
  // seconds in.
  a.Tick(0.5);
  EXPECT_FALSE(a.failed());
  a.Tick(2);
  EXPECT_TRUE(a.failed());
  EXPECT_NE(a.failure().find("'fails' at 1.00s cannot be done: no such thing"), std::string::npos) << a.failure();
  // The second "count" was due at the same 1 s, but stands after the failed action in the list and
  // so does not run.
  EXPECT_EQ(ran, 1);
  // An unknown action is refused on loading, before anything is played.
  EXPECT_FALSE(a.LoadText(R"({"actions": [{"at": 0, "do": "fly"}]})", err));
  EXPECT_NE(err.find("unknown autoplay action \"fly\""), std::string::npos);
}

// An optional action that cannot be done is skipped and the script goes on; one that is not
// optional still stops it.
TEST(AutoplayScript, AnOptionalActionThatCannotBeDoneIsSkipped) {
  // Sets the message and returns false in one expression, so this action fails on each call.
  patrol::Autoplay::RegisterAction("never", [](const nlohmann::json&, std::string& e) { return e = "not now", false; });
  int ran = 0;
  patrol::Autoplay::RegisterAction("tick", [&](const nlohmann::json&, std::string&) { return ++ran, true; });
  patrol::Autoplay a;
  std::string err;
  ASSERT_TRUE(a.LoadText(R"({"actions": [{"at": 0, "do": "never", "optional": true}, {"at": 1, "do": "tick"},
                                          {"at": 2, "do": "never", "optional": false}, {"at": 3, "do": "tick"}]})",
                         err)) << err;
  a.Tick(1.5);
  EXPECT_FALSE(a.failed());
  EXPECT_EQ(ran, 1);
  // Reaches the actions at 2 and at 3 in one tick. The one at 2 fails and is not optional, so the
  // one at 3 is left out and ran stays at 1.
  a.Tick(3.5);
  EXPECT_TRUE(a.failed());
  EXPECT_EQ(ran, 1);
  // "optional" takes a JSON boolean; a string is refused on loading.
  EXPECT_FALSE(a.LoadText(R"({"actions": [{"at": 0, "do": "tick", "optional": "yes"}]})", err));
  EXPECT_NE(err.find("\"optional\""), std::string::npos) << err;
}

// An argument of the wrong type stops the script with one line instead of ending the run;
// with keep-going the script counts it and goes on.
TEST(AutoplayScript, AWrongArgumentTypeFailsTheActionNotTheRun) {
  // at() throws when the key is missing and get<double>() when the value is not a number. The
  // action catches neither, so the script must.
  patrol::Autoplay::RegisterAction("typed", [](const nlohmann::json& a, std::string&) {
    return a.at("value").get<double>() > 0;
  });
  patrol::Autoplay a;
  std::string err;
  // Used for both runs: the string "five" fails in the first action, while the second has a proper
  // number.
  const char* script = R"({"actions": [{"at": 0, "do": "typed", "value": "five"}, {"at": 1, "do": "typed", "value": 2}]})";
  ASSERT_TRUE(a.LoadText(script, err)) << err;
  a.Tick(2);
  ASSERT_TRUE(a.failed());
  EXPECT_NE(a.failure().find("'typed' at 0.00s cannot be done: bad argument"), std::string::npos) << a.failure();
  // The library's exception text goes no further than one line, so the failure can be logged as a
  // single entry.
  EXPECT_EQ(a.failure().find('\n'), std::string::npos);

  patrol::Autoplay going;
  going.SetKeepGoing(true);
  ASSERT_TRUE(going.LoadText(script, err)) << err;
  going.Tick(2);
  EXPECT_FALSE(going.failed());
  // The bad action is counted and the good one still runs, which lets the script come to its end.
  EXPECT_EQ(going.skipped(), 1);
  EXPECT_TRUE(going.finished());
}

// "loop" plays the list again every so many seconds, one new pass a tick at most.
TEST(AutoplayScript, ALoopPlaysTheListAgain) {
  int ran = 0;
  patrol::Autoplay::RegisterAction("tally", [&](const nlohmann::json&, std::string&) { return ++ran, true; });
  patrol::Autoplay a;
  std::string err;
  // The length of the loop has to reach the last action: 2 s covers 1.5.
  ASSERT_TRUE(a.LoadText(R"({"loop": 2, "actions": [{"at": 0.5, "do": "tally"}, {"at": 1.5, "do": "tally"}]})", err))
      << err;
  // The actions fall at 0.5, 1.5, 2.5, 3.5, 4.5 and 5.5. A pass begun at 6 has its first action at
  // 6.5, beyond the last tick.
  for (double t = 0; t < 6.01; t += 0.1) a.Tick(t);
  EXPECT_EQ(ran, 6);  // passes from 0, 2 and 4
  // A looping script has no end of its own, so it does not count as finished.
  EXPECT_FALSE(a.finished());
  ran = 0;
  a.Tick(1000);  // a jump far ahead starts one pass, not hundreds
  EXPECT_LE(ran, 2);
  // The first is refused because its last action at 1.5 lies beyond a loop of 1, the second
  // because its loop is a string.
  for (const char* bad : {R"({"loop": 1, "actions": [{"at": 1.5, "do": "tally"}]})",
                          R"({"loop": "2", "actions": [{"at": 0, "do": "tally"}]})"}) {
    EXPECT_FALSE(a.LoadText(bad, err)) << bad;
    EXPECT_NE(err.find("\"loop\""), std::string::npos) << err;
  }
}

}  // namespace

namespace {

// "waitfor" holds the script until what it waits on shows, then moves what follows later by
// the wait; a wait past its timeout fails the script, and a malformed one is refused on reading.
TEST_F(UiAutoplayTest, WaitForHoldsTheScriptAndMovesWhatFollows) {
  std::vector<double> ranAt;
  // The "mark" action records this variable, so it has to be set before or within the call to Tick
  // for the recorded time to be right.
  double now = 0;
  patrol::Autoplay::RegisterAction("mark", [&](const nlohmann::json&, std::string&) { return ranAt.push_back(now), true; });
  patrol::Autoplay a;
  std::string err;
  ASSERT_TRUE(a.LoadText(R"({"actions": [{"at": 1, "do": "waitfor", "object": "Late", "timeout": 5},
                                          {"at": 2, "do": "mark"}]})", err)) << err;
  // Ticks at 0, 0.5 and so on up to 2.5. At the last one the wait from 1 s has lasted 1.5 s, which
  // moves the end from 2 to 3.5.
  for (now = 0; now < 3.0; now += 0.5) a.Tick(now);
  EXPECT_TRUE(ranAt.empty());  // still waiting: the mark is held back...
  EXPECT_DOUBLE_EQ(a.lastAt(), 3.5);  // ...and so is the script's end
  GameObject::Create("Late");
  a.Tick(now = 3.0);           // met 2 s late: the mark moves from 2 to 4
  EXPECT_DOUBLE_EQ(a.lastAt(), 4.0);
  // The mark's old time of 2 has long passed, but its new time of 4 has not, so it must still
  // hold.
  a.Tick(now = 3.5);
  EXPECT_TRUE(ranAt.empty());
  a.Tick(now = 4.0);
  ASSERT_EQ(ranAt.size(), 1u);
  EXPECT_TRUE(a.finished());

  patrol::Autoplay either;  // of two names, the one that shows ends the wait
  ASSERT_TRUE(either.LoadText(R"({"actions": [{"at": 0, "do": "waitfor", "object": ["Never", "Late"]},
                                               {"at": 0, "do": "mark"}]})", err)) << err;
  // Late already exists, so the wait ends on this first tick. The mark moves from 0 to 0.5, which
  // is due now, and runs in the same tick.
  either.Tick(now = 0.5);
  EXPECT_EQ(ranAt.size(), 2u);
  // Takes the count back to one, so the next part can tell a mark held back from a mark run.
  ranAt.pop_back();

  patrol::Autoplay taken;  // "gone": waits for the object to go
  ASSERT_TRUE(taken.LoadText(R"({"actions": [{"at": 0, "do": "waitfor", "gone": "Late", "timeout": 5},
                                              {"at": 0, "do": "mark"}]})", err)) << err;
  taken.Tick(now = 1);
  EXPECT_EQ(ranAt.size(), 1u);
  Destroy(GameObject::Find("Late"));
  // A frame has to pass before the destroyed object can no longer be found.
  Frames(1);
  taken.Tick(now = 2);
  EXPECT_EQ(ranAt.size(), 2u);

  patrol::Autoplay late;
  ASSERT_TRUE(late.LoadText(R"({"actions": [{"at": 0, "do": "waitfor", "widget": "NoSuchBtn", "timeout": 2},
                                             {"at": 0.5, "do": "mark"}]})", err)) << err;
  // Just short of the 2 s limit, counted from the wait's own time of 0. The mark at 0.5 is overdue
  // by now but is held back.
  late.Tick(1.9);
  EXPECT_FALSE(late.failed());
  late.Tick(2.1);
  ASSERT_TRUE(late.failed());
  EXPECT_NE(late.failure().find("'waitfor' at 0.00s cannot be done: widget 'NoSuchBtn' shown not seen in 2 s"),
            std::string::npos) << late.failure();
  EXPECT_EQ(ranAt.size(), 2u);  // the mark after the failed wait did not run

  // In turn: nothing to wait for, two things at once, an empty name, a list with a number in it, a
  // list of scenes, which only take one name, and a timeout of zero.
  for (const char* bad : {R"({"actions": [{"at": 0, "do": "waitfor"}]})",
                          R"({"actions": [{"at": 0, "do": "waitfor", "widget": "A", "scene": "B"}]})",
                          R"({"actions": [{"at": 0, "do": "waitfor", "object": ""}]})",
                          R"({"actions": [{"at": 0, "do": "waitfor", "widget": ["A", 2]}]})",
                          R"({"actions": [{"at": 0, "do": "waitfor", "scene": ["A", "B"]}]})",
                          R"({"actions": [{"at": 0, "do": "waitfor", "scene": "Gameplay", "timeout": 0}]})"}) {
    EXPECT_FALSE(a.LoadText(bad, err)) << bad;
    EXPECT_NE(err.find("waitfor"), std::string::npos) << err;
  }
}

}  // namespace
