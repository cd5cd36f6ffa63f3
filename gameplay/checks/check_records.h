#pragma once
// The plain records of civilian checks: an item a search can find, a slot of the search card
// that shows one, and the labels of one view of the ID card.
#include <string>

#include "engine/core/object.h"
#include "engine/render/material.h"

namespace eng {
class GameObject;
}
namespace eng::ui {
class Text;
class Image;
}  // namespace eng::ui

struct ItemData {
  std::string ItemName;
  eng::Ref<eng::Sprite> ItemSprite;
};

struct SearchItemSlot {
  eng::Ref<eng::GameObject> ItemSlot;
  eng::Ref<eng::ui::Text> ItemName;
  eng::Ref<eng::ui::Image> ItemIcon;
};

// One view of the ID card; a view may have no issue-date label.
struct IDCardDetails {
  eng::Ref<eng::ui::Text> IDCardNameText;
  eng::Ref<eng::ui::Text> IDCardGenderText;
  eng::Ref<eng::ui::Text> IDCardStateText;
  eng::Ref<eng::ui::Text> IDCardIssueDateText;
  eng::Ref<eng::ui::Text> IDCardExpiryDateText;
};
