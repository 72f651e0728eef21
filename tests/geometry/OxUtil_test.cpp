// Facing a point on the ground plane only.
#include "geometry/OxUtil.h"

#include <gtest/gtest.h>

#include "engine/core/World.h"

using namespace pelmora;

using namespace engine;

TEST(OxUtil, LookAtYTurnsAboutTheVerticalAxisOnly) {
  World world;
  Transform& tr = world.createObject("Looker").transform();
  tr.setPosition({1, 0, 1});
  OxUtil::LookAtY(tr, Vector3{1, 5, 6});  // above and in front
  EXPECT_NEAR(tr.eulerAngles().x, 0, 1e-3f);
  EXPECT_NEAR(tr.forward().y, 0, 1e-5f);
  EXPECT_NEAR(tr.forward().z, 1, 1e-5f);

  Transform& target = world.createObject("Target").transform();
  target.setPosition({-4, -3, 1});  // below and to the left
  OxUtil::LookAtY(tr, target);
  EXPECT_NEAR(tr.forward().x, -1, 1e-5f);
  EXPECT_NEAR(tr.forward().y, 0, 1e-5f);
  EXPECT_NEAR(tr.position().x, 1, 1e-6f);
}
