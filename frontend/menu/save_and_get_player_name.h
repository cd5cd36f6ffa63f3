#pragma once
// A text-input field that keeps what the player types under "InputData" + DataType (the
// player-name field has the type "Name", which the menu shows). Enabling the field shows the
// stored text; ending the edit stores the field's text unless it is empty, so clearing the
// field keeps the name stored before.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng::ui {
class InputField;
}

class SaveAndGetPlayerName : public eng::Component {
  ENG_COMPONENT(SaveAndGetPlayerName)

  static constexpr const char* kKeyPrefix = "InputData";

  std::string DataType;
  eng::Ref<eng::ui::InputField> input;

  void OnEnable() override;

  void ShowData();
  void SaveNameData();

  std::string Key() const { return kKeyPrefix + DataType; }
};
