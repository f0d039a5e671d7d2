// The host's own diagnostic screen, `--start _diag`: a square that follows relative drags
// and a button that counts presses. It lets the host's input paths be checked without any
// of the game's screens.
#include <nlohmann/json.hpp>

#include "Host.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/StateRegistry.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace qarvo_host {

namespace {

// Its nodes are raw pointers, set in init and kept alive by the scene's child list, so the
// listeners and the state provider may use them only while the scene lives.
class DiagScene : public qe::Scene {
 public:
  DiagScene() = default;
  ~DiagScene() override {
    // A second scene's init may already have taken over current_; the older scene then leaves the
    // provider alone, or the newer one would vanish from the state.
    if (current_ == this) {
      current_ = nullptr;
      qe::StateRegistry::getInstance().unregisterProvider("diag");
    }
  }

  bool init() override {
    if (!qe::Scene::init()) return false;
    addChild(qe::LayerColor::create(qe::Color4B(20, 24, 40, 255)), -1, "diag_background");

    drag_ = qe::LayerColor::create(qe::Color4B(240, 200, 40, 255), 80, 80);
    drag_->setPosition(280, 440);
    addChild(drag_, 0, "diag_drag");

    button_ = qe::LayerColor::create(qe::Color4B(60, 160, 240, 255), 160, 80);
    button_->setPosition(240, 100);
    addChild(button_, 1, "diag_button");

    auto* dispatcher = qe::SceneManager::getInstance()->getEventDispatcher();
    auto* press = qe::EventListenerTouchOneByOne::create();
    // The move listener below accepts every touch, so the button swallows its own, to keep a press
    // from dragging the square too.
    press->setSwallowTouches(true);
    press->onTouchBegan = [this](qe::Touch* t, qe::Event*) {
      return button_->getBoundingBox().containsPoint(t->getLocation());
    };
    press->onTouchEnded = [this](qe::Touch* t, qe::Event*) {
      // A press counts only if the finger is also released on the button; sliding off cancels it.
      if (!button_->getBoundingBox().containsPoint(t->getLocation())) return;
      ++presses_;
      // Odd counts show orange and even ones the starting blue, so press 1 changes the colour and
      // press 2 restores it.
      button_->setColor(presses_ % 2 ? qe::Color3B(240, 90, 60) : qe::Color3B(60, 160, 240));
    };
    dispatcher->addEventListenerWithSceneGraphPriority(press, button_);

    auto* move = qe::EventListenerTouchOneByOne::create();
    // Any touch may drag, wherever it lands, because the square moves by the finger's delta and
    // not to its position.
    move->onTouchBegan = [](qe::Touch*, qe::Event*) { return true; };
    move->onTouchMoved = [this](qe::Touch* t, qe::Event*) {
      drag_->setPosition(drag_->getPosition() + t->getDelta());
    };
    dispatcher->addEventListenerWithSceneGraphPriority(move, drag_);

    auto* keys = qe::EventListenerController::create();
    keys->onKeyDown = [this](qe::Controller*, int code, qe::Event*) { lastKey_ = code; };
    keys->onAxisEvent = [this](qe::Controller* c, int code, qe::Event*) {
      lastAxis_ = code;
      // The event carries only the axis code; the value is read from the controller.
      lastAxisValue_ = c->getKeyStatus(code).value;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(keys, this);

    scheduleUpdate();
    current_ = this;
    // Captures nothing and goes through current_, so it holds no pointer to a scene that has gone.
    // With no scene, out is left as it came.
    qe::StateRegistry::getInstance().registerProvider("diag", [](nlohmann::json& out) {
      if (!current_) return;
      const qe::Vec2& p = current_->drag_->getPosition();
      out = {{"presses", current_->presses_},
             {"updates", current_->updates_},
             {"drag", {p.x, p.y}},
             {"lastKey", current_->lastKey_},
             {"lastAxis", current_->lastAxis_},
             {"lastAxisValue", current_->lastAxisValue_}};
    });
    return true;
  }

  void update(float) override { ++updates_; }

 private:
  static DiagScene* current_;
  qe::LayerColor* drag_ = nullptr;
  qe::LayerColor* button_ = nullptr;
  int presses_ = 0;
  int updates_ = 0;
  int lastKey_ = 0;
  int lastAxis_ = 0;
  float lastAxisValue_ = 0;
};

DiagScene* DiagScene::current_ = nullptr;

}  // namespace

qe::Scene* createDiagScene() { return qe::createWithInit<DiagScene>(); }

}  // namespace qarvo_host
