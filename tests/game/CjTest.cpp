#include <gtest/gtest.h>

#include <string>

#include "Cj.h"
#include "MenuTestHelpers.h"
#include "engine/2d/Label.h"
#include "engine/platform/SettingsStore.h"

class CjTest : public MenuTest {};

TEST_F(CjTest, RowsShowTheStoredValues) {
  struct Row { const char* key; float y; };
  const Row rows[] = {{"Ljinbi", 0.73f * 960}, {"LifeNum", 0.57f * 960}, {"Bulpower", 0.41f * 960},
                      {"Mispower", 0.26f * 960}, {"BulletSpeed", 0.12f * 960}};
  struct Case { const char* name; int values[5]; };
  // A first run, then the store as the shop leaves it after a few purchases.
  const Case cases[] = {{"first run", {0, 0, 0, 0, 0}}, {"after purchases", {1250, 2, 4, 1, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.values[0] != 0)
      for (int i = 0; i < 5; ++i) store()->setIntegerForKey(rows[i].key, c.values[i]);
    open(Cj::createScene());
    qe::Node* cj = scene()->getChildren().at(0);
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(rows[i].key);
      auto* label = dynamic_cast<qe::Label*>(cj->getChildByName(rows[i].key));
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->getString(), std::to_string(c.values[i]));
      EXPECT_FLOAT_EQ(label->getPositionX(), 0.7f * 640);
      EXPECT_FLOAT_EQ(label->getPositionY(), rows[i].y);
    }
  }
}
