// UI layout files ("*.csb", our JSON format of engine/formats/Layout.h). Every name the
// game looks up is here with the widget kind it expects; captions use the bitmap fonts
// "ui_title.fnt" (titles, buttons) and "ui_text.fnt" (body text).
#include <nlohmann/json.hpp>
#include <string>

#include "Gen.h"
#include "engine/formats/Layout.h"

namespace gen {

namespace {

using J = nlohmann::ordered_json;
namespace L = qe::layout;

J node(const char* type, const std::string& name, float x, float y) {
  J j;
  j[L::kType] = type;
  j[L::kName] = name;
  j[L::kX] = x;
  j[L::kY] = y;
  return j;
}

J image(const std::string& name, const std::string& file, float x, float y) {
  J j = node(L::kTypeImageView, name, x, y);
  j[L::kImage] = {{L::kImageFile, file}};
  return j;
}

J text(const std::string& name, const std::string& s, float x, float y, bool title = false, float ax = 0.5f,
       const char* align = "center") {
  J j = node(L::kTypeText, name, x, y);
  j[L::kAnchorX] = ax;
  j[L::kAnchorY] = 0.5;
  j[L::kText] = s;
  j[L::kFont] = title ? "ui_title.fnt" : "ui_text.fnt";
  j[L::kColor] = J::array({255, 255, 255});
  j[L::kHAlign] = align;
  return j;
}

J button(const std::string& name, const std::string& title, float x, float y, bool big = false) {
  J j = node(L::kTypeButton, name, x, y);
  std::string face = big ? "ui/btn_main" : "ui/btn_small";
  j[L::kWidth] = big ? 380 : 260;
  j[L::kHeight] = big ? 88 : 76;
  j[L::kNormal] = {{L::kImageFile, face + ".png"}};
  j[L::kPressed] = {{L::kImageFile, face + "_press.png"}};
  j[L::kDisabled] = {{L::kImageFile, big ? "ui/btn_main_press.png" : "ui/btn_small_off.png"}};
  j[L::kTitle] = title;
  j[L::kTitleFont] = "ui_title.fnt";
  j[L::kTitleColor] = J::array({255, 255, 255});
  return j;
}

J root(J children) {
  J r = node(L::kTypeNode, "root", 0, 0);
  r[L::kWidth] = 640;
  r[L::kHeight] = 960;
  r[L::kAnchorX] = 0;
  r[L::kAnchorY] = 0;
  r[L::kChildren] = std::move(children);
  J doc;
  doc[L::kVersion] = L::kFormatVersion;
  doc[L::kRoot] = std::move(r);
  return doc;
}

void save(const std::string& file, const J& doc) { writeText(file, doc.dump(1) + "\n"); }

// Main menu: the big play button under the title art, the rest in two columns.
J mainMenu() {
  return root(J::array({image("background", "ui/menu_bg.jpg", 320, 480),
                        button("btn_play", "PLAY", 320, 380, true),
                        button("btn_lse", "HANGAR", 175, 275), button("btn_boss", "UPGRADES", 465, 275),
                        button("btn_cj", "RECORDS", 175, 185), button("btn_set", "SETTINGS", 465, 185),
                        button("btn_help", "HELP", 175, 95), button("btn_ext", "EXIT", 465, 95)}));
}

// Records: the game writes the five values at x = 0.7 W on these rows' heights.
J records() {
  J kids = J::array({image("background", "ui/screen_bg.jpg", 320, 480), text("title", "RECORDS", 390, 890, true),
                     button("btn_back", "BACK", 130, 890)});
  const char* captions[5] = {"COINS", "EXTRA LIFE", "BULLET POWER", "MISSILE POWER", "BULLET SPEED"};
  const float rows[5] = {0.73f, 0.57f, 0.41f, 0.26f, 0.12f};
  for (int i = 0; i < 5; ++i) {
    float y = rows[i] * 960;
    kids.push_back(image("row_" + std::to_string(i + 1), "ui/row.png", 320, y));
    kids.push_back(text("caption_" + std::to_string(i + 1), captions[i], 60, y, true, 0, "left"));
  }
  return root(kids);
}

// Settings: the game adds the music switch at (250, 350).
J settings() {
  return root(J::array({image("background", "ui/screen_bg.jpg", 320, 480), image("panel", "ui/panel.png", 320, 520),
                        text("title", "SETTINGS", 320, 830, true), text("music_caption", "MUSIC", 250, 460, true),
                        text("music_hint", "Tap the note to switch\nthe music on or off.", 320, 620),
                        button("btn_set", "DONE", 320, 230), button("btn_ext", "BACK", 320, 130)}));
}

J help() {
  return root(J::array({image("background", "ui/screen_bg.jpg", 320, 480), image("panel", "ui/panel.png", 320, 560),
                        text("title", "HOW TO PLAY", 320, 860, true),
                        text("help_text",
                             // Lines of 30 characters at most: wider ones run past the panel.
                             "Drag anywhere to steer.\n"
                             "Your guns fire on their own.\n"
                             "\n"
                             "Blue ball: one more barrel,\n"
                             "up to three.\n"
                             "Gold coin: 2 coins, and\n"
                             "sometimes homing missiles.\n"
                             "Green coin: 4 coins, left\n"
                             "by ground turrets.\n"
                             "\n"
                             "Spend coins on upgrades.\n"
                             "Beat the boss to open\n"
                             "the next level.\n"
                             "Pause: bottom-right button.",
                             320, 560)}));
}

// Upgrade shop: four rows of caption + buy button; the coin count's bottom-left corner
// goes at (640 / 1.42, 960 / 1.26) = (451, 762), its 28-pixel digits just right of the
// "COINS" caption and level with it.
J upgradeShop() {
  J kids = J::array({image("background", "ui/screen_bg.jpg", 320, 480), text("title", "UPGRADES", 320, 890, true),
                     text("coins_caption", "COINS", 436, 776, true, 1, "right")});
  const char* names[4] = {"EXTRA LIFE", "BULLET POWER", "MISSILE POWER", "BULLET SPEED"};
  const char* sub[4] = {"More hit points", "Heavier shots", "Stronger missiles", "Gun timing"};
  for (int i = 0; i < 4; ++i) {
    float y = 630 - i * 140.f;
    std::string n = std::to_string(i + 1);
    kids.push_back(image("row_" + n, "ui/row.png", 320, y));
    // A little smaller than the titles, so "MISSILE POWER" ends clear of its button.
    J caption = text("caption_" + n, names[i], 50, y + 16, true, 0, "left");
    caption[L::kScaleX] = 0.9;
    caption[L::kScaleY] = 0.9;
    kids.push_back(caption);
    kids.push_back(text("sub_" + n, sub[i], 50, y - 22, false, 0, "left"));
    kids.push_back(button("up_" + n, "BUY", 470, y));
  }
  kids.push_back(button("btn_return", "BACK", 320, 80));
  return root(kids);
}

// The craft selection's pages, one per craft, in the stored choice's order. The view
// spans the screen's width so the neighbouring pages wait off screen (pages are not
// clipped); each page centres its 520-wide card.
J craftPages() {
  J pv = node(L::kTypePageView, "PageView_SelectPage", 320, 540);
  pv[L::kWidth] = 640;
  pv[L::kHeight] = 560;
  pv[L::kAnchorX] = 0.5;
  pv[L::kAnchorY] = 0.5;
  const char* names[3] = {"FALCON", "TITAN", "VIPER"};
  J pages = J::array();
  for (int i = 0; i < 3; ++i) {
    J p = node(L::kTypePanel, "page_" + std::to_string(i), 0, 0);
    p[L::kWidth] = 640;
    p[L::kHeight] = 560;
    p[L::kChildren] = J::array({image("craft_" + std::to_string(i), "ui/craft_" + std::to_string(i) + ".png", 320, 280),
                                text("name_" + std::to_string(i), names[i], 320, 50, true)});
    pages.push_back(p);
  }
  pv[L::kPages] = pages;
  return pv;
}

// Craft selection: the pages, the arrows either side and the "n/3" counter under them.
J craftSelection() {
  J la = node(L::kTypeTextAtlas, "LA_1", 320, 215);
  la[L::kText] = "1/3";
  la[L::kCharMap] = "ui/page_digits.png";
  la[L::kItemWidth] = 28;
  la[L::kItemHeight] = 40;
  la[L::kStartChar] = "/";
  J left = node(L::kTypeButton, "Button_Left", 50, 540);
  left[L::kNormal] = {{L::kImageFile, "ui/arrow_left.png"}};
  J right = node(L::kTypeButton, "Button_Right", 590, 540);
  right[L::kNormal] = {{L::kImageFile, "ui/arrow_right.png"}};
  return root(J::array({image("background", "ui/screen_bg.jpg", 320, 480),
                        text("title", "CHOOSE YOUR CRAFT", 320, 890, true), craftPages(), left, right, la,
                        button("Button_Enter", "SELECT", 320, 130, true)}));
}

}  // namespace

void generateLayouts() {
  save("MainScene.csb", mainMenu());
  save("Chenjiu.csb", records());
  save("Setting.csb", settings());
  save("help.csb", help());
  save("upgrade.csb", upgradeShop());
  save("Layer.csb", craftSelection());
}

}  // namespace gen
