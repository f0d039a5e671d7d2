/*
 * Packs a set of images into one page and writes it as a PNG beside an XML property list saying
 * where each frame lies. Frames pile up through add, and write then sizes the page, places the
 * frames on shelves, copies their pixels and builds the list from nested PlistDict values. A
 * PlistDict keeps plain values and child dicts in separate vectors, and a third vector records the
 * order in which they came, which body follows when it renders the tree recursively.
 */
#include "Atlas.h"

#include <algorithm>
#include <cstdio>

#include "Files.h"
#include "engine/base/Numbers.h"
#include "engine/formats/Atlas.h"

namespace gen {

static std::string esc(const std::string& s) {
  std::string o;
  // One pass over the source characters, so the ampersand of an entity just appended is not
  // escaped again.
  for (char c : s) {
    if (c == '&') o += "&amp;";
    else if (c == '<') o += "&lt;";
    else if (c == '>') o += "&gt;";
    else o += c;
  }
  return o;
}

PlistDict& PlistDict::integer(const std::string& k, long v) {
  // The size before the push is the index the new entry will get, so this line must stay ahead of
  // the push_back. Repeated keys are not merged; each call adds an entry.
  order_.push_back({0, items_.size()});
  items_.push_back({k, "<integer>" + std::to_string(v) + "</integer>"});
  return *this;
}
PlistDict& PlistDict::real(const std::string& k, double v) {
  order_.push_back({0, items_.size()});
  items_.push_back({k, "<real>" + qe::formatGeneral(v, 6) + "</real>"});
  return *this;
}
PlistDict& PlistDict::string(const std::string& k, const std::string& v) {
  order_.push_back({0, items_.size()});
  items_.push_back({k, "<string>" + esc(v) + "</string>"});
  return *this;
}
PlistDict& PlistDict::boolean(const std::string& k, bool v) {
  order_.push_back({0, items_.size()});
  items_.push_back({k, v ? "<true/>" : "<false/>"});
  return *this;
}
PlistDict& PlistDict::dict(const std::string& k, const PlistDict& v) {
  order_.push_back({1, dicts_.size()});
  // Stores a copy of v, so a child dict must be complete before it is added; later changes to it
  // would not show.
  dicts_.push_back({k, v});
  return *this;
}

// A nested dict opens in the same column as its key: at indent 1 keys have four spaces, and the
// child's body at indent 2 pads by four too.
std::string PlistDict::body(int indent) const {
  std::string pad(size_t(indent) * 2, ' ');
  std::string s = pad + "<dict>\n";
  for (auto [kind, i] : order_) {
    if (kind == 0) {
      s += pad + "  <key>" + esc(items_[i].first) + "</key>" + items_[i].second + "\n";
    } else {
      s += pad + "  <key>" + esc(dicts_[i].first) + "</key>\n" + dicts_[i].second.body(indent + 1);
    }
  }
  s += pad + "</dict>\n";
  return s;
}

std::string PlistDict::document() const {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n" +
         body(0) + "</plist>\n";
}

void AtlasBuilder::add(const std::string& name, const Image& img) { frames_.push_back({name, img}); }

void AtlasBuilder::write(const std::string& plistFile, const std::string& pngFile) {
  // Shelf packing, tallest first; 2 px gutters with the frame's edge pixels repeated into
  // them so filtering never picks up a neighbour.
  const int pad = 2;
  std::vector<size_t> order(frames_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Width and then name break ties, since std::sort may leave equal elements in any order and the
  // layout should not depend on that.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const Image &ia = frames_[a].second, &ib = frames_[b].second;
    if (ia.height() != ib.height()) return ia.height() > ib.height();
    if (ia.width() != ib.width()) return ia.width() > ib.width();
    return frames_[a].first < frames_[b].first;
  });
  int pageW = 256;
  for (auto& f : frames_) pageW = std::max(pageW, f.second.width() + 2 * pad);
  int p2 = 1;
  while (p2 < pageW) p2 *= 2;
  // A power of two, at least 512, that holds the widest frame with both gutters: 600 px needs 604
  // and gets 1024. Every frame therefore fits on an empty shelf.
  pageW = std::max(p2, 512);
  long area = 0;
  for (auto& f : frames_) area += long(f.second.width() + 2 * pad) * (f.second.height() + 2 * pad);
  // Pages may be twice as tall as wide; widen only when that is not enough.
  while (2L * pageW * pageW < area * 5 / 4 && pageW < 2048) pageW *= 2;
  std::vector<std::array<int, 2>> pos(frames_.size());
  int x = 0, y = 0, shelfH = 0;
  for (size_t i : order) {
    const Image& im = frames_[i].second;
    int w = im.width() + 2 * pad, h = im.height() + 2 * pad;
    // On a 512 px page, a 300x100 frame takes 304 px, so a 250x80 one (254 px) starts a new shelf
    // at y = 104 and its image lands at (2, 106).
    if (x + w > pageW) { x = 0; y += shelfH; shelfH = 0; }
    pos[i] = {x + pad, y + pad};
    x += w;
    shelfH = std::max(shelfH, h);
  }
  // Height has no upper limit here, unlike the widening above. An empty atlas gives a 512x64 page.
  int used = y + shelfH, pageH = 64;
  while (pageH < used) pageH *= 2;
  Image page(pageW, pageH);
  PlistDict frames;
  std::vector<std::string> names;
  for (auto& f : frames_) names.push_back(f.first);
  std::vector<size_t> byName(frames_.size());
  for (size_t i = 0; i < byName.size(); ++i) byName[i] = i;
  // Listing by name keeps the property list's order independent of both packing and add order; pos
  // is indexed by frame, so either order can read it.
  std::sort(byName.begin(), byName.end(), [&](size_t a, size_t b) { return frames_[a].first < frames_[b].first; });
  for (size_t i : byName) {
    const Image& im = frames_[i].second;
    int fx = pos[i][0], fy = pos[i][1];
    for (int yy = -pad; yy < im.height() + pad; ++yy)
      for (int xx = -pad; xx < im.width() + pad; ++xx)
        page.set(fx + xx, fy + yy, im.get(std::clamp(xx, 0, im.width() - 1), std::clamp(yy, 0, im.height() - 1)));
    PlistDict d;
    d.integer(qe::atlas::kX, fx).integer(qe::atlas::kY, fy).integer(qe::atlas::kW, im.width())
        .integer(qe::atlas::kH, im.height()).boolean(qe::atlas::kRotated, false)
        .integer(qe::atlas::kOffsetX, 0).integer(qe::atlas::kOffsetY, 0)
        .integer(qe::atlas::kSourceW, im.width()).integer(qe::atlas::kSourceH, im.height());
    frames.dict(frames_[i].first, d);
  }
  // Only the file name goes into the metadata, without folders: "a/b.png" becomes "b.png".
  std::string tex = pngFile.substr(pngFile.rfind('/') == std::string::npos ? 0 : pngFile.rfind('/') + 1);
  PlistDict meta;
  meta.string(qe::atlas::kTexture, tex).integer(qe::atlas::kWidth, pageW).integer(qe::atlas::kHeight, pageH)
      .integer(qe::atlas::kVersion, qe::atlas::kFormatVersion);
  PlistDict root;
  root.dict(qe::atlas::kFrames, frames).dict(qe::atlas::kMetadata, meta);
  page.writePng(pngFile);
  writeText(plistFile, root.document());
}

}  // namespace gen
