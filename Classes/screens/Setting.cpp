/*
 * Shows the settings layout with two buttons that lead back to the main menu, and adds a music
 * switch built in code. The stored flag sets the switch's first state and picture; opening the
 * screen does not itself start or pause the music. Each accepted tap flips _musicOn, and the
 * picture, the audio engine and the stored flag then follow from it.
 */
#include "screens/Setting.h"

#include "screens/MenuNavigation.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Scene.h"
#include "engine/ui/LayoutReader.h"

namespace {

using qe::ui::Button;
using qe::ui::TouchEventType;

}  // namespace

qe::Scene* Setting::createScene() { return menu::sceneWith(Setting::create()); }

Setting* Setting::create() { return qe::createWithInit<Setting>(); }

bool Setting::init() {
  if (!Layer::init()) return false;
  _isMusic = qe::SettingsStore::getInstance()->getBoolForKey("isMusic", false);

  qe::Node* root = qe::ui::LayoutReader::createNodeWithFile("Setting.csb");
  if (!root) return false;
  addChild(root);
  // The cast gives null both for a missing node and for one that is not a button. Either is only
  // logged and the screen still opens, while a missing layout makes init fail.
  if (auto* done = dynamic_cast<Button*>(seekFromRootByName(root, "btn_set"))) {
    done->addTouchEventListener([this](qe::Ref* s, TouchEventType t) { outputBtnOnclick(s, t); });
  } else {
    qe::log(qe::LogPriority::Error, "Setting", "Setting.csb has no button btn_set");
  }
  if (auto* back = dynamic_cast<Button*>(seekFromRootByName(root, "btn_ext"))) {
    back->addTouchEventListener([this](qe::Ref* s, TouchEventType t) { exitBtnOnclick(s, t); });
  } else {
    qe::log(qe::LogPriority::Error, "Setting", "Setting.csb has no button btn_ext");
  }

  // With no stored flag, _isMusic is false, so the switch starts as on.
  _musicOn = !_isMusic;
  _soundBtn = Button::create(_musicOn ? kMusicOnPicture : kMusicOffPicture);
  // Without its picture (the button has named the file) the switch still works, unseen.
  if (!_soundBtn && (_soundBtn = Button::create()))
    _soundBtn->setContentSize(qe::Size(kSoundButtonSide, kSoundButtonSide));
  if (!_soundBtn) return false;
  _soundBtn->setName("sound");
  _soundBtn->setPosition(qe::Vec2(250, 350));
  _soundBtn->setTouchEnabled(true);
  _soundBtn->addTouchEventListener([this](qe::Ref* s, TouchEventType t) { soundBtnOnclick(s, t); });
  addChild(_soundBtn);
  return true;
}

void Setting::outputBtnOnclick(qe::Ref*, TouchEventType type) {
  if (menu::fullFormEnded(type)) menu::fadeToMainMenu();
}

void Setting::exitBtnOnclick(qe::Ref*, TouchEventType type) {
  if (menu::fullFormEnded(type)) menu::fadeToMainMenu();
}

void Setting::soundBtnOnclick(qe::Ref*, TouchEventType type) {
  if (!menu::shortFormEnded(type)) return;
  // Flipped first, because the picture, the audio call and the stored value below all use the new
  // state.
  _musicOn = !_musicOn;
  const char* picture = _musicOn ? kMusicOnPicture : kMusicOffPicture;
  // The same picture while held; without it (the button has named the file), none.
  const bool shown = _soundBtn->loadTextureNormal(picture);
  _soundBtn->loadTexturePressed(shown ? picture : "");
  auto* audio = qe::AudioEngine::getInstance();
  if (_musicOn) {
    audio->resumeBackgroundMusic();
  } else {
    audio->pauseBackgroundMusic();
  }
  // Stored inverted to match init: switching off leaves _musicOn false and writes true, which the
  // next opening reads back as off. _isMusic keeps its opening value.
  qe::SettingsStore::getInstance()->setBoolForKey("isMusic", !_musicOn);
}

qe::Node* Setting::seekFromRootByName(qe::Node* node, const std::string& name) { return menu::seekByName(node, name); }
