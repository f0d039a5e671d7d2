#pragma once
// The settings screen: the music switch. "isMusic" is stored inverted: true means the
// music is off.
#include <string>

#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

namespace qe {
class Scene;
}

class Setting : public qe::Layer {
 public:
  static constexpr const char* kMusicOnPicture = "soundon1_cover.png";
  static constexpr const char* kMusicOffPicture = "soundon2_cover.png";
  // The switch's tap area when its picture cannot be loaded (the pictures' own size).
  static constexpr float kSoundButtonSide = 150;

  static qe::Scene* createScene();
  static Setting* create();
  bool init() override;

  // "btn_set" and "btn_ext": both back to the main menu.
  void outputBtnOnclick(qe::Ref* sender, qe::ui::TouchEventType type);
  void exitBtnOnclick(qe::Ref* sender, qe::ui::TouchEventType type);
  // The music switch: flips the music, its picture and the stored "isMusic".
  void soundBtnOnclick(qe::Ref* sender, qe::ui::TouchEventType type);
  static qe::Node* seekFromRootByName(qe::Node* node, const std::string& name);

  qe::ui::Button* getSoundButton() const { return _soundBtn; }
  bool isMusicOn() const { return _musicOn; }

 private:
  qe::ui::Button* _soundBtn = nullptr;  // our child
  bool _isMusic = false;                // "isMusic" as read when the screen opened
  bool _musicOn = true;
};
