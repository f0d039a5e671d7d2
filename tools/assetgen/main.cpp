// asset_gen: writes the game's whole asset set (apart from the sounds, made by sound_gen)
// into one folder. Deterministic: fixed seeds, no clock, no environment, so two runs give
// byte-identical files.
//
// usage: asset_gen OUTPUT_DIR [STAMP_FILE [ANDROID_RES_DIR]]
// ANDROID_RES_DIR: where the phone's launcher icons go (resources of the package, not assets).
#include <cstdio>
#include <string>
#include <vector>

#include "Gen.h"
#include "Icons.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: asset_gen OUTPUT_DIR [STAMP_FILE [ANDROID_RES_DIR]]\n");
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
  const std::vector<std::string> assetFiles = gen::writtenFiles();
  if (argc > 3) {
    gen::setOutputRoot(argv[3]);
    gen::generateLauncherIcons();
  }
  if (argc > 2) {
    // The stamp lists the asset set's files, written last, so the build knows the step ran.
    std::string list;
    for (const auto& f : assetFiles) list += f + "\n";
    FILE* s = std::fopen(argv[2], "wb");
    if (!s) return 1;
    std::fwrite(list.data(), 1, list.size(), s);
    std::fclose(s);
  }
  return 0;
}
