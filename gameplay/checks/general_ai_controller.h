#pragma once
// A checkable civilian: its hidden guilt (template data), the trigger zone that offers the
// check to the officer on foot, and the results of the four tests, generated from the guilt on
// first use and kept while the civilian stays enabled. A decision marks it checked for good;
// it then deactivates itself 10 s later.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "gameplay/checks/check_records.h"

class GeneralAIController : public eng::Component {
  ENG_COMPONENT(GeneralAIController)

  static constexpr float kDeactivationDelay = 10.0f;
  static constexpr float kDrugLimit = 5.0f;          // mg/L, either reading
  static constexpr float kEthanolLimit = 0.05f;      // fraction, before showing as %BAC
  static constexpr float kMethanolLimit = 0.03f;

  eng::Ref<eng::Transform> PoliceStandPos;
  eng::Ref<eng::GameObject> Marker;
  bool hasIllegalItem = false;
  bool hasDrugs = false;
  bool hasAlcohol = false;
  bool hasExpiredID = false;
  bool isMale = false;
  eng::Ref<eng::Sprite> Picture;
  std::vector<std::string> illegalComments{"Doubtful", "Suspicious", "Illegal", "Red Flag"};
  std::vector<std::string> cleanComments{"Clean", "All Good", "Safe", "Clear", "Looks fine.", "No issues."};
  std::optional<std::vector<ItemData>> cachedResults;  // empty until the first search
  bool searchPerformed = false;
  bool drugTestPerformed = false;
  float cachedCocaineLevel = 0;
  float cachedMethLevel = 0;
  bool alcoholTestPerformed = false;
  float cachedEthanolLevel = 0;
  float cachedMethanolLevel = 0;
  bool idChecked = false;
  bool isCheckedCompletely = false;
  bool DeactivationTimer = false;

  void OnEnable() override;
  void Update() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;

  void ResetSearch();
  eng::Routine DeactivateAfterDelay();

  // The four tests: generate (or reuse) a result and show it on the controller's cards.
  void PerformSearchAndDisplay();
  void PerformDrugTest();
  void PerformAlcoholTest();
  void PerformIDCardCheck();
  void DisplayResultsUI(const std::vector<ItemData>& items);
  void DisplayDrugTestResult(float cocaineLevel, float methLevel);
  void DisplayAlcoholTestResult(float ethanolLevel, float methanolLevel);

  // Any of the four guilt flags.
  bool IsGuilty() const { return hasAlcohol || hasDrugs || hasExpiredID || hasIllegalItem; }

  // The item list of a new search over the given pools (guilt decides the mix).
  std::vector<ItemData> GenerateSearch(const std::vector<ItemData>& casual,
                                       const std::vector<ItemData>& illegal) const;
};

// A uniformly chosen entry, or "" from an empty list.
std::string PickOne(const std::vector<std::string>& list);
