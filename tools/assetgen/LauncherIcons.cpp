// The phone's launcher icons: the desktop icon's drawing at the launcher's five densities.
// Launchers before Android 8 show the 48 dp pictures (a rounded tile as on the desktop, and
// a round one for those that ask for round icons); later ones take the adaptive icon's two
// 108 dp layers and cut them to their own shape, of which only the middle 72 dp show and
// only the middle 66 dp are never cut (android/'s mipmap-anydpi-v26 files name the layers).
#include <string>

#include "Icons.h"

namespace gen {

namespace {

struct Density {
  const char* name;
  int px;  // 48 dp at this density
};
constexpr Density kDensities[] = {{"mdpi", 48}, {"hdpi", 72}, {"xhdpi", 96}, {"xxhdpi", 144}, {"xxxhdpi", 192}};

}  // namespace

void generateLauncherIcons() {
  const IconCraft ref = measureIconCraft();
  for (const Density& d : kDensities) {
    const std::string dir = std::string("mipmap-") + d.name + "/";
    const int s = d.px;
    const float fs = float(s);
    const float margin = fs / 16, half = fs / 2 - margin;
    {
      Image img(s, s);
      auto tile = [&](float x, float y) { return sdBox(x, y, fs / 2, fs / 2, half, half, half * 0.42f); };
      drawIconSky(img, tile, margin, fs - margin, false);
      drawIconRim(img, tile);
      drawIconCraft(img, ref, 0.80f * fs);
      img.writePng(dir + "ic_launcher.png");
    }
    {
      Image img(s, s);
      auto disc = [&](float x, float y) { return sdCircle(x, y, fs / 2, fs / 2, half); };
      drawIconSky(img, disc, margin, fs - margin, false);
      drawIconRim(img, disc);
      drawIconCraft(img, ref, 0.74f * fs);  // the disc is narrower than the tile at its corners
      img.writePng(dir + "ic_launcher_round.png");
    }
    // The adaptive layers: the sky to the edges (the launcher's mask makes the shape), the
    // craft alone on a clear layer, inside the part no mask cuts.
    const int a = s * 108 / 48;
    const float fa = float(a);
    Image sky(a, a);
    drawIconSky(sky, [&](float x, float y) { return sdBox(x, y, fa / 2, fa / 2, fa / 2 + 2, fa / 2 + 2); }, 0, fa,
                false);
    sky.writePng(dir + "ic_launcher_background.png");
    Image craft(a, a);
    drawIconCraft(craft, ref, 0.48f * fa);
    craft.writePng(dir + "ic_launcher_foreground.png");
  }
}

}  // namespace gen
