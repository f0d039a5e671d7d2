#pragma once
// A button: normal, pressed and disabled pictures and a bitmap-font title.
#include <string>

#include "engine/ui/WidgetBase.h"

namespace qe {
class Label;
}  // namespace qe

namespace qe::ui {

class Button : public Widget {
 public:
  static Button* create();
  // Empty names mean "use the normal picture". Null when the normal picture cannot be loaded.
  static Button* create(const std::string& normal, const std::string& pressed = "", const std::string& disabled = "",
                        TextureResType type = TextureResType::LOCAL);
  Button() = default;
  bool init() override;
  bool init(const std::string& normal, const std::string& pressed, const std::string& disabled, TextureResType type);

  bool loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                    TextureResType type = TextureResType::LOCAL);
  bool loadTextureNormal(const std::string& file, TextureResType type = TextureResType::LOCAL);
  bool loadTexturePressed(const std::string& file, TextureResType type = TextureResType::LOCAL);
  bool loadTextureDisabled(const std::string& file, TextureResType type = TextureResType::LOCAL);

  // The title is drawn with a bitmap font: the button's own, else the default one.
  void setTitleText(const std::string& text);
  const std::string& getTitleText() const { return title_; }
  void setTitleColor(const Color3B& c);
  Color3B getTitleColor() const { return titleColour_; }
  void setTitleFontSize(float size);
  float getTitleFontSize() const { return titleSize_; }
  void setTitleFontName(const std::string& fntFile);
  const std::string& getTitleFontName() const { return titleFont_; }
  Label* getTitleRenderer() const { return titleLabel_; }
  // The font of titles whose button names none (our generated UI font by default).
  static void setDefaultTitleFont(const std::string& fntFile);
  static const std::string& getDefaultTitleFont();

  void setEnabled(bool enabled) override;
  void setHighlighted(bool h) override;
  // Pictures and title stay centred in the new box.
  void setContentSize(const Size& s) override;
  // Which picture shows: "normal", "pressed" or "disabled".
  const char* getShownState() const;

  void dumpFields(JsonWriter& w) const override;

 private:
  Sprite* makeSprite(const std::string& file, TextureResType type);
  void setImage(Sprite*& slot, Sprite* image);
  void refreshState();
  void refreshTitle();
  Sprite* normal_ = nullptr;
  Sprite* pressed_ = nullptr;
  Sprite* disabled_ = nullptr;
  std::string normalName_;
  Label* titleLabel_ = nullptr;
  std::string title_, titleFont_;
  Color3B titleColour_;
  float titleSize_ = 0;  // 0: the font's own size
};

}  // namespace qe::ui
