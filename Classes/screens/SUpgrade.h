#pragma once
// The upgrade shop: four upgrade lines bought with coins, each purchase stored at once.
#include <string>

#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widget.h"

namespace qe {
class LabelAtlas;
}
class GameGlobal;

class SUpgrade : public qe::Layer {
 public:
  static constexpr qe::Color3B kDisabledTitle{169, 169, 169};

  static SUpgrade* create();
  static qe::Scene* createScene();
  bool init() override;

  void up1Onclick(qe::Ref* sender, qe::ui::TouchEventType type);
  void up2Onclick(qe::Ref* sender, qe::ui::TouchEventType type);
  void up3Onclick(qe::Ref* sender, qe::ui::TouchEventType type);
  void up4Onclick(qe::Ref* sender, qe::ui::TouchEventType type);
  void up5Onclick(qe::Ref* sender, qe::ui::TouchEventType type);

  // Purchases of the given new level.
  void setLifeNum(int level);
  void setBulPower(int level);
  void setMisPower(int level);
  void setBulSepeed(int level);

  void setJinbiS(int balance);
  void menuDisEnable(qe::ui::Button* button, int price);
  void menuCloseCallback();

  qe::LabelAtlas* getCoinLabel() const { return _coinLabel; }
  qe::ui::Button* getUpButton(int line) const { return _up[line]; }

 private:
  using Handler = void (SUpgrade::*)(qe::Ref*, qe::ui::TouchEventType);
  // One upgrade line, every rule of it in one place: its button and stored key, its base
  // price (level n costs base × n), the highest level that can be bought, what the opening
  // check asks for, the balance a tap must beat, and where its level lives.
  struct Line {
    const char* button;
    const char* key;
    int basePrice;
    int cap;
    // The opening check wants balance ÷ base price of at least the level plus this.
    double openingMargin;
    // The balance a tap must exceed to buy level L + 1, by L; null: the price of L + 1.
    const int* tapSteps;
    int (GameGlobal::*level)() const;
    void (GameGlobal::*setLevel)(int);
    int SUpgrade::*copy;
    void (SUpgrade::*purchase)(int);
    Handler onClick;
  };
  static const Line kLines[4];

  int& copyOf(int line);
  static int globalLevel(int line);
  void tap(int line);
  // A purchase: the level and the new balance stored at once, then the buttons re-checked.
  void buy(int line, int level);

  int _openJinbi = 0;
  int _lifeNum = 0, _bulPower = 0, _misPower = 0, _bulSpeed = 0;
  int _step = 1;
  double _price = 0;
  qe::LabelAtlas* _coinLabel = nullptr;
  qe::ui::Button* _up[4] = {};
};
