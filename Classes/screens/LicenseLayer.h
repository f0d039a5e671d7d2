#pragma once
// The help overlay: the help page with a picture popping in; any tap shrinks it away and
// goes back to the main menu. No tap reaches what lies below it.
#include <string>

#include "engine/scene/Layer.h"

namespace qe {
class EventListenerTouchOneByOne;
}

class LicenseLayer : public qe::Layer {
 public:
  // Null when the help page or the picture cannot be loaded. `pictureFile` is a literal.
  static LicenseLayer* create(const char* pictureFile);
  // Keeps the picture's name, then builds.
  bool init(const char* pictureFile);
  bool init() override;

  // Back to the main menu, then off the stage.
  void dismiss();

  const char* getPictureFile() const { return _pictureFile; }

 private:
  const char* _pictureFile = nullptr;
  qe::EventListenerTouchOneByOne* _listener = nullptr;  // held by the dispatcher
};
