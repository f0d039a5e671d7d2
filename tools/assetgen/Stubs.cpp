/*
 * Gives six generator steps empty bodies, so they write nothing.
 */
#include "Gen.h"
namespace gen {
void generateGround() {}
void generateImages() {}
void generateFonts() {}
void generateLayouts() {}
void generateParticles() {}
void generateShaders() {}
}
