#pragma once
// The generator's stages; each writes its files under the output root (Files.h).
#include <string>

#include "Files.h"

namespace gen {

void generateModels();
void generatePalettes();     // model textures
void generateGround();       // tileset images and the tile maps
void generateImages();       // plain image files and the atlases
void generateFonts();        // bitmap fonts
void generateLayouts();      // UI layout files
void generateParticles();    // particle definitions
void generateShaders();

class Image;
// The model skins as painted, by file name (filled by generatePalettes).
const Image& paletteImage(const std::string& file);
// Picture of a player craft (0, 1, 2 as the stored craft choice), rendered from its model;
// `zoom` is pixels per model unit.
Image craftPortrait(int choice, int w, int h, float zoom = 1.9f);
// The desktop icons, icons/hicolor/SxS/apps/QARVO_APP_ID.png at the theme's usual sizes.
void generateIcons();

// Font files from Debian packages; the generator renders them with FreeType.
std::string fontPath(const std::string& which);  // "heavy", "bold", "regular"

}  // namespace gen
