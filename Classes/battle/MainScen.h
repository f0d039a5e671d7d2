#pragma once
// The battle scene's root layer: carries the battle layer and the HUD (banner, hit-point
// bar, score, coins, pause button), keeps the score and ends the battle on the two
// result notifications.
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace qe {
class ProgressBar;
class LabelAtlas;
}  // namespace qe
class Audio;

class PublicApi {
 public:
  // Hit points to the HUD bar's percentage, in whole sevenths of a 100-point bar.
  static float hp2percent(float hp);
};

class MainScen : public qe::Layer {
 public:
  // Tags by which the rest of the battle finds its pieces.
  static constexpr int kTag = 100;          // MainScen in the running scene
  static constexpr int kGameLayerTag = 123; // the battle layer in MainScen
  static constexpr int kWarningTag = 456;   // the red warning layer in the running scene
  // The pause button's tap area when its picture cannot be loaded (the picture's own size).
  static constexpr float kPauseButtonSide = 64;

  static qe::Scene* createScene();
  static MainScen* create();
  bool init() override;
  // The screens left for this battle are gone by now: their textures are let go.
  void onEnter() override;
  // Stores the coin balance: a battle left through the pause dialog keeps its coins even
  // if the program ends before the next battle or purchase stores them.
  void onExit() override;
  ~MainScen() override;

  qe::ProgressBar* getHPView() const { return _hpView; }
  int getScore() const { return _score; }
  void setScore(int score) { _score = score; }
  qe::LabelAtlas* getScoreLabel() const { return _scoreLabel; }
  qe::LabelAtlas* getJinbLabel() const { return _jinbLabel; }

  void increaseScore(float dt);
  void ShowGameOver(qe::Ref* obj);
  void ShowGameWin(qe::Ref* obj);
  void CreatPauseMenu();
  void stopGameCallBack(qe::Ref* sender);

 private:
  qe::ProgressBar* _hpView = nullptr;
  int _score = 0;
  qe::LabelAtlas* _scoreLabel = nullptr;
  qe::LabelAtlas* _jinbLabel = nullptr;
  Audio* _audio = nullptr;
  Audio* _audio2 = nullptr;
};
