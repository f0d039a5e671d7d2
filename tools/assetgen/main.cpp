// asset_gen: writes the game's whole asset set (apart from the sounds, made by sound_gen)
// into one folder. Deterministic: fixed seeds, no clock, no environment, so two runs give
// byte-identical files.
//
// usage: asset_gen OUTPUT_DIR [STAMP_FILE]
#include <cstdio>
#include <string>

#include "Gen.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: asset_gen OUTPUT_DIR [STAMP_FILE]\n");
    return 2;
  }
  gen::setOutputRoot(argv[1]);
  gen::generatePalettes();
  gen::generateModels();
  gen::generateGround();
  gen::generateImages();
  gen::generateFonts();
  gen::generateLayouts();
  gen::generateParticles();
  gen::generateShaders();
  gen::generateIcons();
  if (argc > 2) {
    // The stamp lists what was written, so the build knows the step ran.
    std::string list;
    for (const auto& f : gen::writtenFiles()) list += f + "\n";
    FILE* s = std::fopen(argv[2], "wb");
    if (!s) return 1;
    std::fwrite(list.data(), 1, list.size(), s);
    std::fclose(s);
  }
  return 0;
}
