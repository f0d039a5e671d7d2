#pragma once
// Battle stages outside a host, for the tests and the benchmarks:
//   - a bare stage: one layer in a scene, registered as the parent of projectiles, enemies
//     and effects, for the craft, projectiles and collision pass alone;
//   - the real battle scene, started now, and a battle in progress: past the entrance with
//     the first waves in and the craft too tough to fall (nobody steers it), so every frame
//     stepped after it is one of a running battle.
// The lists and pools are process-wide; a bare stage's close leaves them as a new battle
// finds them.
#include <string>

class GameLayer;
namespace qe {
class Layer;
class Scene;
}  // namespace qe

namespace stage {

constexpr float kFrame = 1.0f / 60;

// The engine as a battle needs it without a host: the generated assets of `assetDir`
// (search path "res"), the settings store in `dataDir`, the null audio backend, errors
// logged only. The renderer is the caller's.
void setUpEngine(const std::string& assetDir, const std::string& dataDir);

void stepFrames(int frames, float dt = kFrame);

// Makes `scene` the running scene now (no transition, no frame stepped).
void runNow(qe::Scene* scene);

// The battle layer of the running battle scene; null when none runs.
GameLayer* runningBattle();

// The battle scene running now, its random generator seeded first; null when it could
// not be built (assets missing).
GameLayer* startBattle(unsigned seed);

// Frames a battle in progress is stepped past its start: the craft has flown in and the
// first waves are in.
constexpr int kInProgressFrames = 360;
// A battle started with `seed` and stepped kInProgressFrames; its craft cannot fall, though
// hits still land (flash, bar). Null when it could not be built.
GameLayer* battleInProgress(unsigned seed);

// The bare stage's layer, added to `scene`. `battleAssets` loads the battle's atlases and
// particle definitions first, as the loading screen does.
qe::Layer* openBareStage(qe::Scene* scene, bool battleAssets);
// Every craft on stage (shown or in play) back to its pool at rest, the way a battle that
// is left returns them: emptying the lists alone would strand the permanent reference each
// pooled craft carries.
void returnCraftToPools();
// The craft back to their pools, every projectile erased, the effects' layer forgotten.
void closeBareStage();

}  // namespace stage
