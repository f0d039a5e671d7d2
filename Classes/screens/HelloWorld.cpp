/*
 * Builds the main menu from its layout and connects the buttons to the screens they open. init
 * adds the layout, lets initMenu attach the two click listeners, records the picture files the
 * layout uses and then binds the remaining buttons through a table of member functions. The
 * recorded list is static, so it outlives the menu and lets preloadPictures warm the texture cache
 * before the next menu is built.
 */
#include "screens/HelloWorld.h"

#include <algorithm>

#include "screens/Cj.h"
#include "screens/LevelScene.h"
#include "screens/LicenseLayer.h"
#include "screens/Lselct.h"
#include "screens/MenuNavigation.h"
#include "screens/SUpgrade.h"
#include "screens/Setting.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/LayoutReader.h"

namespace {

using qe::ui::Button;
using qe::ui::TouchEventType;

// Returns null when the name is missing or belongs to something other than a button, so callers
// must check; a damaged layout then costs only that button.
Button* findButton(qe::Node* root, const char* name) {
  auto* b = dynamic_cast<Button*>(menu::seekByName(root, name));
  if (!b) qe::log(qe::LogPriority::Error, "HelloWorld", "MainScene.csb has no button %s", name);
  return b;
}

// Walks the tree depth first and adds each sprite's texture path once, however many sprites share
// it. Textures without a path are skipped, since there is no file to load again.
void collectPictures(qe::Node* node, std::vector<std::string>& files) {
  if (auto* sprite = dynamic_cast<qe::Sprite*>(node)) {
    qe::Texture2D* t = sprite->getTexture();
    if (t && !t->getPath().empty() && std::find(files.begin(), files.end(), t->getPath()) == files.end())
      files.push_back(t->getPath());
  }
  for (qe::Node* child : node->getChildren()) collectPictures(child, files);
}

}  // namespace

std::vector<std::string> HelloWorld::s_pictures;

void HelloWorld::preloadPictures() {
  auto* cache = qe::TextureCache::getInstance();
  // No callback is passed: the loaded texture only has to be in the cache when the menu asks for
  // it.
  for (const std::string& file : s_pictures) cache->addImageAsync(file, nullptr);
}

qe::Scene* HelloWorld::createScene() { return menu::sceneWith(HelloWorld::create()); }

HelloWorld* HelloWorld::create() { return qe::createWithInit<HelloWorld>(); }

bool HelloWorld::init() {
  if (!Layer::init()) return false;
  qe::Node* root = qe::ui::LayoutReader::createNodeWithFile("MainScene.csb");
  if (!root) return false;
  addChild(root);
  initMenu(root);
  // Cleared first so that a rebuilt menu replaces the list of the one before it instead of adding
  // to it.
  s_pictures.clear();
  collectPictures(root, s_pictures);

  struct Hook {
    const char* name;
    void (HelloWorld::*handler)(qe::Ref*, TouchEventType);
  };
  const Hook hooks[] = {{"btn_play", &HelloWorld::outputBtnOnclick},
                        {"btn_set", &HelloWorld::setBtnOnclick},
                        {"btn_ext", &HelloWorld::exitBtnOnclick},
                        {"btn_cj", &HelloWorld::cjBtnOnclick},
                        {"btn_boss", &HelloWorld::upgradeOnclick}};
  for (const Hook& h : hooks) {
    if (Button* b = findButton(root, h.name)) {
      // Copied out because the lambda outlives both the loop variable and the local table.
      auto handler = h.handler;
      b->addTouchEventListener([this, handler](qe::Ref* s, TouchEventType t) { (this->*handler)(s, t); });
    }
  }
  return true;
}

void HelloWorld::initMenu(qe::Node* root) {
  if (Button* lse = findButton(root, "btn_lse")) {
    lse->addClickEventListener([](qe::Ref*) { menu::fadeTo(Lselct::create(), "Lselct"); });
  }
  if (Button* help = findButton(root, "btn_help")) {
    help->addClickEventListener([](qe::Ref*) { menu::fadeTo(LicenseLayer::create("res/back_peek1.png"), "LicenseLayer"); });
  }
}

// The listener passes on every touch event, not only the release, so this handler and the ones
// below act only when the menu helper accepts the event type.
void HelloWorld::outputBtnOnclick(qe::Ref*, TouchEventType type) {
  if (menu::fullFormEnded(type)) menu::fadeTo(LevelScene::create(), "LevelScene");
}

void HelloWorld::setBtnOnclick(qe::Ref*, TouchEventType type) {
  if (menu::shortFormEnded(type)) menu::fadeTo(Setting::create(), "Setting");
}

void HelloWorld::exitBtnOnclick(qe::Ref*, TouchEventType type) {
  // The hosts turn the scene manager's end request into a clean quit.
  if (menu::shortFormEnded(type)) qe::SceneManager::getInstance()->end();
}

void HelloWorld::cjBtnOnclick(qe::Ref*, TouchEventType type) {
  if (menu::shortFormEnded(type)) menu::fadeTo(Cj::create(), "Cj");
}

void HelloWorld::upgradeOnclick(qe::Ref*, TouchEventType type) {
  if (menu::shortFormEnded(type)) menu::fadeTo(SUpgrade::create(), "SUpgrade");
}
