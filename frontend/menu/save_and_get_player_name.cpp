/*
 * Moves text between an input field and the settings store, in when the field is enabled and out
 * when SaveNameData runs.
 */
#include "frontend/menu/save_and_get_player_name.h"

#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/settings_store.h"
#include "engine/ui/widgets.h"

ENG_OP(SaveAndGetPlayerName, ShowData);
ENG_OP(SaveAndGetPlayerName, SaveNameData);

void SaveAndGetPlayerName::OnEnable() { ShowData(); }

void SaveAndGetPlayerName::ShowData() {
  // Set without notifying, so that showing stored text does not count as an edit.
  if (input) input->SetTextWithoutNotify(eng::SettingsStore::GetString(Key(), ""));
}

void SaveAndGetPlayerName::SaveNameData() {
  if (!input || input->text().empty()) return;
  eng::SettingsStore::SetString(Key(), input->text());
  eng::Log::Infof("[PlayerName] {} stored: '{}'", Key(), input->text());
}
