#pragma once
// The screen before the first battle of a run: registers the particle definitions, preloads
// the battle sounds, warms the texture cache in the background behind a progress display
// and builds the pooled enemies and missiles one per frame, then flips into the battle.
#include "app/GameResources.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace qe {
class Label;
class Sprite;
class Texture2D;
}  // namespace qe

class LoadingScene : public qe::Layer {
 public:
  static qe::Scene* createScene();
  static LoadingScene* create();
  bool init() override;

  void InitBk();
  void InitCoco();
  void LoadingResource();
  void LoadingParticle();
  void LoadingMusic();
  void LoadingPic();

  // Every texture request ends here exactly once, loaded or not; the texture is not used.
  void LoadingCallback(qe::Texture2D* texture);
  void GotoNextScene();
  void RunNextScene(float elapsed);

  // A kind the table of kinds builds ahead (6 Fodder, 7 FodderLeader, 8 BigDude, 10 Boss):
  // one into its pool. Other codes do nothing.
  void LoadingEnemy(int type);
  // 1: a missile into the missile pool; other kinds do nothing.
  void LoadingBullet(int kind);

  // One pooled object a frame, so no single frame pays for several model loads.
  void update(float dt) override;

  int getLoadedCount() const { return _loadedCount; }
  int getTotal() const { return _total; }
  qe::Label* getPercentLabel() const { return _percentLabel; }
  qe::Sprite* getProgressThumb() const { return _progressThumb; }

  // Once per process, never reset.
  static int audioloaded;
  static int particleloaded;
  static int updatecount;
  static int m_curPreload_fodder_count;
  static int m_curPreload_fodderL_count;
  static int m_curPreload_BigDude_count;
  static int m_curPreload_Missile_count;
  static int m_curPreload_Boss_count;

  static constexpr int kTextureCount = kBattleTextureCount;

 private:
  int _loadedCount = 0;
  int _total = kTextureCount;
  qe::Sprite* _progressThumb = nullptr;
  qe::Label* _percentLabel = nullptr;
};
