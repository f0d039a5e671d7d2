/*
 * Checks that the sound button on the settings screen changes its picture, the music and the
 * stored "isMusic" together, and that only a release does so. The stored value is the reverse of
 * what is heard: true means the music is off. The helpers read the pictures from the button's
 * child sprites and the value from a rebuilt SettingsStore, so a store pointer fetched before
 * storedIsMusic must not be used after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuTestHelpers.h"
#include "screens/Setting.h"
#include "engine/2d/Sprite.h"
#include "engine/audio/AudioEngine.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/Texture2D.h"

namespace {

// The pictures the button holds (normal, and pressed once one is set).
std::vector<std::string> pictures(qe::ui::Button* b) {
  std::vector<std::string> out;
  for (qe::Node* n : b->getChildren())
    if (auto* s = dynamic_cast<qe::Sprite*>(n); s && s->getTexture()) out.push_back(s->getTexture()->getPath());
  return out;
}

bool allShow(qe::ui::Button* b, const std::string& file) {
  auto ps = pictures(b);
  // Without this a button holding no picture at all would pass.
  if (ps.empty()) return false;
  // Compares endings, as a texture's path may carry a directory in front; the size test comes
  // first because the subtraction would wrap for a shorter path.
  for (const auto& p : ps)
    if (p.size() < file.size() || p.compare(p.size() - file.size(), file.size(), file) != 0) return false;
  return true;
}

}  // namespace

class SettingTest : public MenuTest {
 protected:
  // "isMusic" as a fresh start of the program reads it from disk.
  bool storedIsMusic() {
    // Dropping the instance discards values held only in memory, so what is read next must have
    // reached the disk.
    qe::SettingsStore::destroyInstance();
    auto* s = qe::SettingsStore::getInstance();
    s->setDirectory(dataDir());
    EXPECT_TRUE(s->hasKey("isMusic"));
    return s->getBoolForKey("isMusic", false);
  }
};

TEST_F(SettingTest, TheSwitchFlipsPictureMusicAndStoredValue) {
  const char* on = Setting::kMusicOnPicture;
  const char* off = Setting::kMusicOffPicture;
  auto* audio = qe::AudioEngine::getInstance();
  // The first case runs on an empty store; the others write the key first.
  struct Case { const char* stored; bool startsOn; };
  for (Case c : {Case{nullptr, true}, Case{"false", true}, Case{"true", false}}) {
    SCOPED_TRACE(c.stored ? c.stored : "absent");
    if (c.stored) store()->setBoolForKey("isMusic", c.stored == std::string("true"));
    audio->playBackgroundMusic("sound/start.mp3", true);
    // Brings the music into line with the stored value, so the first tap has a real state to
    // reverse.
    if (!c.startsOn) audio->pauseBackgroundMusic();

    open(Setting::createScene());
    auto* setting = dynamic_cast<Setting*>(scene()->getChildren().at(0));
    ASSERT_NE(setting, nullptr);
    qe::ui::Button* sound = setting->getSoundButton();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->getPosition(), qe::Vec2(250, 350));
    EXPECT_EQ(setting->isMusicOn(), c.startsOn);
    EXPECT_TRUE(allShow(sound, c.startsOn ? on : off));

    bool musicOn = c.startsOn;
    // Two taps cover both directions: starting with music on, the first pauses it and stores true,
    // the second resumes it and stores false.
    for (int t = 0; t < 2; ++t) {
      SCOPED_TRACE(t == 0 ? "first tap" : "second tap");
      ASSERT_TRUE(tap("sound"));
      musicOn = !musicOn;
      EXPECT_EQ(setting->isMusicOn(), musicOn);
      EXPECT_EQ(pictures(sound).size(), 2u);  // normal and pressed
      EXPECT_TRUE(allShow(sound, musicOn ? on : off));
      EXPECT_EQ(audio->isBackgroundMusicPlaying(), musicOn);
      // The last backend call shows that the tap reached the audio backend and did not just change
      // a flag.
      EXPECT_EQ(audio->getNullBackend()->calls().back().op, musicOn ? "resumeBackgroundMusic" : "pauseBackgroundMusic");
      EXPECT_EQ(storedIsMusic(), !musicOn);
    }
    audio->stopBackgroundMusic(true);
  }
}

TEST_F(SettingTest, OnlyAReleaseFlipsTheSwitch) {
  open(Setting::createScene());
  auto* setting = dynamic_cast<Setting*>(scene()->getChildren().at(0));
  ASSERT_NE(setting, nullptr);
  LogCopy log;
  for (auto t : {qe::ui::TouchEventType::BEGAN, qe::ui::TouchEventType::MOVED, qe::ui::TouchEventType::CANCELED})
    setting->soundBtnOnclick(nullptr, t);
  EXPECT_EQ(log.count("menu: impossible"), 3);
  EXPECT_TRUE(setting->isMusicOn());
  // Neither opening the screen nor the ignored touches may write the key.
  EXPECT_FALSE(store()->hasKey("isMusic"));
}
