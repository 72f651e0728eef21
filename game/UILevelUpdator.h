// Keeps a label showing the level counted from 1 ("LEVEL 1" for level 0, in the string table's
// current language), following GameData's level event while enabled.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace pelmora {

class UILevelUpdator : public engine::Component {
 public:
  engine::Ref<engine::Text> label;

  void Setup(int level);

  void onEnable() override;
  void onDisable() override;
  void onStart() override;
};

}  // namespace pelmora
