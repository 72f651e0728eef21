// Keeps a label showing the stored cash total, grouped in threes with the device's group
// separator ("12,345"; "12.345" on a German device), following GameData's cash event while
// enabled.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace pelmora {

class UICashUpdator : public engine::Component {
 public:
  engine::Ref<engine::Text> label;

  /// Shows the stored total; `cash` carries the same value.
  void Setup(int cash);

  void onEnable() override;
  void onDisable() override;
  void onStart() override;
};

}  // namespace pelmora
