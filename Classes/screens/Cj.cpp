/*
 * Builds a screen from a layout file and lays five stored integers over it as bitmap-font labels.
 * init loads the layout, hooks up its back button and then calls screenData, which reads the
 * values from the settings store once, so a later change shows only when the screen is built
 * again.
 */
#include "screens/Cj.h"

#include <string>

#include "screens/MenuNavigation.h"
#include "engine/2d/Label.h"
#include "engine/base/Log.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/LayoutReader.h"

qe::Scene* Cj::createScene() { return menu::sceneWith(Cj::create()); }

Cj* Cj::create() { return qe::createWithInit<Cj>(); }

bool Cj::init() {
  if (!Layer::init()) return false;
  qe::Node* root = qe::ui::LayoutReader::createNodeWithFile("Chenjiu.csb");
  if (!root) return false;
  addChild(root);
  // The cast gives null both for a missing node and for one that is not a button; the screen then
  // still opens, with an error logged.
  if (auto* back = dynamic_cast<qe::ui::Button*>(seekFromRootByName(root, "btn_back"))) {
    back->addTouchEventListener([this](qe::Ref* s, qe::ui::TouchEventType t) { outputBtnOnclick(s, t); });
  } else {
    qe::log(qe::LogPriority::Error, "Cj", "Chenjiu.csb has no button btn_back");
  }
  screenData();
  return true;
}

void Cj::outputBtnOnclick(qe::Ref*, qe::ui::TouchEventType type) {
  if (menu::fullFormEnded(type)) menu::fadeToMainMenu();
}

void Cj::screenData() {
  const qe::Size win = qe::SceneManager::getInstance()->getWinSize();
  struct Row {
    const char* key;
    float y;  // fraction of the window height
  };
  // Heights are fractions so the rows follow the window: 0.73 of a height of 1000 puts the first
  // label at y 730.
  static const Row rows[] = {
      {"Ljinbi", 0.73f}, {"LifeNum", 0.57f}, {"Bulpower", 0.41f}, {"Mispower", 0.26f}, {"BulletSpeed", 0.12f}};
  auto* store = qe::SettingsStore::getInstance();
  for (const Row& r : rows) {
    // A key that was never stored shows as 0.
    const std::string text = std::to_string(store->getIntegerForKey(r.key, 0));
    qe::Label* label = qe::Label::createWithBMFont("gameover_score_num.fnt", text, qe::TextHAlignment::LEFT, 0, qe::Vec2());
    if (!label) continue;
    label->setName(r.key);
    label->setPosition(qe::Vec2(0.7f * win.width, r.y * win.height));
    addChild(label);
  }
}

qe::Node* Cj::seekFromRootByName(qe::Node* node, const std::string& name) { return menu::seekByName(node, name); }
