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

// Font files from Debian packages; the generator renders them with FreeType.
std::string fontPath(const std::string& which);  // "heavy", "bold", "regular"

}  // namespace gen
