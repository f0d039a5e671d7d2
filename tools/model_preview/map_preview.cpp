// map_preview: draws a generated TMX map (every tile layer, then the turret objects as
// coloured dots) at a quarter of its size, to look at the ground without the engine.
//
// usage: map_preview ASSET_DIR MAP.tmx OUT.png
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <stb_image.h>
#include <stb_image_write.h>

// The TMX is read as plain text and picked apart with regular expressions, with no XML parser.
// Tilesets are gathered first because the layers need them to turn tile numbers into pixels.
// Layers are then blended in document order into one float RGB image, and the dots are stamped
// last so that no tile covers them. Exit code 2 means too few arguments, 1 a missing map header or
// tileset image.
int main(int argc, char** argv) {
  if (argc < 4) return 2;
  std::string dir = argv[1];
  std::ifstream f(dir + "/" + argv[2]);
  std::stringstream ss;
  ss << f.rdbuf();
  std::string xml = ss.str();
  std::smatch m;
  std::regex mapRe("width=\"(\\d+)\" height=\"(\\d+)\" tilewidth=\"(\\d+)\"");
  if (!std::regex_search(xml, m, mapRe)) return 1;
  int cols = std::stoi(m[1]), rows = std::stoi(m[2]), tile = std::stoi(m[3]);
  // px is RGBA whatever the image file holds, since stbi_load is asked for 4 channels; n only
  // receives the file's own channel count.
  struct TS { int first; int w, h, n; int spacing = 0, margin = 0; std::vector<unsigned char> px; };
  std::vector<TS> sets;
  std::regex tsRe("firstgid=\"(\\d+)\"([^>]*)>\\s*<image source=\"([^\"]+)\"");
  // Both attributes are optional: without a match the zero defaults stand.
  std::regex spacingRe("spacing=\"(\\d+)\""), marginRe("margin=\"(\\d+)\"");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), tsRe); it != std::sregex_iterator(); ++it) {
    TS t;
    t.first = std::stoi((*it)[1]);
    std::string attrs = (*it)[2];
    std::smatch a;
    if (std::regex_search(attrs, a, spacingRe)) t.spacing = std::stoi(a[1]);
    if (std::regex_search(attrs, a, marginRe)) t.margin = std::stoi(a[1]);
    unsigned char* d = stbi_load((dir + "/" + (*it)[3].str()).c_str(), &t.w, &t.h, &t.n, 4);
    if (!d) { std::fprintf(stderr, "no %s\n", (*it)[3].str().c_str()); return 1; }
    t.px.assign(d, d + size_t(t.w) * t.h * 4);
    stbi_image_free(d);
    sets.push_back(std::move(t));
  }
  // A tile of 32 covers 8 output pixels, so a map 40 tiles wide gives a W of 320.
  const int s = 4, W = cols * tile / s, H = rows * tile / s;
  std::vector<float> img(size_t(W) * H * 3, 0.05f);
  std::regex dataRe("<data encoding=\"csv\">([^<]*)</data>");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), dataRe); it != std::sregex_iterator(); ++it) {
    std::string csv = (*it)[1];
    std::vector<int> g;
    std::stringstream cs(csv);
    std::string tok;
    while (std::getline(cs, tok, ',')) g.push_back(std::stoi(tok));
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        int gid = g[size_t(r) * cols + c];
        // 0 marks an empty cell, so whatever lower layers drew there stays.
        if (!gid) continue;
        const TS* t = nullptr;
        // The last match wins, which relies on ascending firstgid order: with sets starting at 1
        // and 101, gid 130 picks the second and idx becomes 29.
        for (auto& x : sets) if (gid >= x.first) t = &x;
        // The last column has no gap after it, hence the added spacing: width 267, margin 2,
        // spacing 1 and tile 32 give 264 / 33 = 8 columns.
        int idx = gid - t->first, tc = (t->w - 2 * t->margin + t->spacing) / (tile + t->spacing);
        int sx0 = t->margin + (idx % tc) * (tile + t->spacing), sy0 = t->margin + (idx / tc) * (tile + t->spacing);
        for (int y = 0; y < tile / s; ++y)
          for (int x = 0; x < tile / s; ++x) {
            // Takes every fourth texel in both directions, without averaging.
            const unsigned char* p = &t->px[(size_t(sy0 + y * s) * t->w + sx0 + x * s) * 4];
            float a = p[3] / 255.f;
            float* o = &img[(size_t(r * tile / s + y) * W + c * tile / s + x) * 3];
            for (int k = 0; k < 3; ++k) o[k] = o[k] * (1 - a) + p[k] / 255.f * a;
          }
      }
  }
  std::regex objRe("type=\"(\\w+)\" x=\"(\\d+)\" y=\"(\\d+)\"");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), objRe); it != std::sregex_iterator(); ++it) {
    std::string ty = (*it)[1];
    // Half a tile moves the point from the cell's corner to its centre before scaling: x = 64 with
    // tile 32 gives 80 / 4 = 20.
    int x = (std::stoi((*it)[2]) + tile / 2) / s, y = (std::stoi((*it)[3]) + tile / 2) / s;
    float col[3] = {1, 0.2f, 0.2f};
    if (ty == "htank") { col[0] = 1; col[1] = 1; col[2] = 0.2f; }
    if (ty == "vtank") { col[0] = 0.2f; col[1] = 1; col[2] = 1; }
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -4; dx <= 4; ++dx)
        if (dx * dx + dy * dy <= 16 && x + dx >= 0 && x + dx < W && y + dy >= 0 && y + dy < H)
          for (int k = 0; k < 3; ++k) img[(size_t(y + dy) * W + x + dx) * 3 + k] = col[k];
  }
  std::vector<unsigned char> out(img.size());
  for (size_t i = 0; i < img.size(); ++i) out[i] = (unsigned char)(std::min(1.f, img[i]) * 255);
  stbi_write_png(argv[3], W, H, 3, out.data(), W * 3);
  return 0;
}
