// Particle definitions (keys of engine/formats/Particle.h). The game gives most systems
// their texture from a sprite frame and, for the explosions, their particle count and an
// emission rate of 1e10 (one puff); what is left here is each effect's look.
#include <string>

#include "Atlas.h"
#include "Gen.h"
#include "engine/formats/Particle.h"

namespace gen {

namespace {

namespace P = qe::particle;

// One effect's settings, with defaults for whatever a preset leaves unset. Angles and rotations
// are in degrees, times in seconds, and each Var field is the spread either way around its base
// value, so angle 90 with angleVar 180 covers the full circle.
struct Def {
  int maxParticles = 10;
  // The continuous effects keep the duration of -1, which means emit without end; the explosion
  // effects set 0.1 for a single burst.
  double duration = -1, rate = 10;
  double life = 1, lifeVar = 0;
  double angle = 90, angleVar = 0, speed = 0, speedVar = 0;
  double gx = 0, gy = 0, radial = 0, radialVar = 0, tangential = 0, tangentialVar = 0;
  // An endSize of -1 is the format's mark for "same as the start size". Each preset below sets its
  // own endSize, so the mark reaches no file.
  double startSize = 32, startSizeVar = 0, endSize = -1, endSizeVar = 0;
  // Channels run red, green, blue, alpha from 0 to 1. The default finish alpha of 0 makes a
  // particle fade out over its life.
  double sc[4] = {1, 1, 1, 1}, scVar[4] = {0, 0, 0, 0}, ec[4] = {1, 1, 1, 0}, ecVar[4] = {0, 0, 0, 0};
  double rotStart = 0, rotStartVar = 0, rotEnd = 0, rotEndVar = 0;
  double srcVarX = 0, srcVarY = 0;
  bool additive = false;
  int positionType = P::kPositionFree;
  std::string texture;
};

// Writes each field under its own key, defaults included, so a file doesn't depend on what a
// reader assumes for an absent key. A field added to Def has no effect until it is also written
// here.
void save(const std::string& file, const Def& d) {
  PlistDict p;
  p.integer(P::kMaxParticles, d.maxParticles).real(P::kDuration, d.duration).real(P::kEmissionRate, d.rate)
      .real(P::kLifespan, d.life).real(P::kLifespanVariance, d.lifeVar)
      .real(P::kAngle, d.angle).real(P::kAngleVariance, d.angleVar)
      .real(P::kSpeed, d.speed).real(P::kSpeedVariance, d.speedVar)
      .real(P::kGravityX, d.gx).real(P::kGravityY, d.gy)
      .real(P::kRadialAccel, d.radial).real(P::kRadialAccelVariance, d.radialVar)
      .real(P::kTangentialAccel, d.tangential).real(P::kTangentialAccelVariance, d.tangentialVar)
      .real(P::kStartSize, d.startSize).real(P::kStartSizeVariance, d.startSizeVar)
      .real(P::kFinishSize, d.endSize).real(P::kFinishSizeVariance, d.endSizeVar)
      .real(P::kStartColorRed, d.sc[0]).real(P::kStartColorGreen, d.sc[1]).real(P::kStartColorBlue, d.sc[2])
      .real(P::kStartColorAlpha, d.sc[3])
      .real(P::kStartColorVarianceRed, d.scVar[0]).real(P::kStartColorVarianceGreen, d.scVar[1])
      .real(P::kStartColorVarianceBlue, d.scVar[2]).real(P::kStartColorVarianceAlpha, d.scVar[3])
      .real(P::kFinishColorRed, d.ec[0]).real(P::kFinishColorGreen, d.ec[1]).real(P::kFinishColorBlue, d.ec[2])
      .real(P::kFinishColorAlpha, d.ec[3])
      .real(P::kFinishColorVarianceRed, d.ecVar[0]).real(P::kFinishColorVarianceGreen, d.ecVar[1])
      .real(P::kFinishColorVarianceBlue, d.ecVar[2]).real(P::kFinishColorVarianceAlpha, d.ecVar[3])
      .real(P::kRotationStart, d.rotStart).real(P::kRotationStartVariance, d.rotStartVar)
      .real(P::kRotationEnd, d.rotEnd).real(P::kRotationEndVariance, d.rotEndVar)
      .real(P::kSourcePositionVarianceX, d.srcVarX).real(P::kSourcePositionVarianceY, d.srcVarY)
      .integer(P::kBlendFuncSource, P::kGlSrcAlpha)
      .integer(P::kBlendFuncDestination, d.additive ? P::kGlOne : P::kGlOneMinusSrcAlpha)
      .integer(P::kEmitterType, P::kEmitterGravity).integer(P::kPositionType, d.positionType)
      .string(P::kTextureFileName, d.texture);
  writeText(file, p.document());
}

// Fills all four channels, so c must point to an array of at least four doubles.
void colour(double* c, double r, double g, double b, double a) { c[0] = r; c[1] = g; c[2] = b; c[3] = a; }

}  // namespace

// Each block starts from a fresh Def, so no setting carries over to the next effect. When tuning,
// compare rate times life, the number alive at once, with maxParticles: the cap holds back
// emission once it is reached.
void generateParticles() {
  {
    // Glowing core behind shots and at the missile's tail (scaled 2.5 by the game).
    Def d;
    // About 30 * 0.14 = 4.2 particles are due at once, so the cap of 4 keeps the core nearly
    // constant.
    d.maxParticles = 4; d.rate = 30; d.life = 0.14; d.lifeVar = 0.03;
    d.startSize = 14; d.startSizeVar = 2; d.endSize = 6;
    colour(d.sc, 1, 0.85, 0.45, 1); colour(d.ec, 1, 0.45, 0.1, 0);
    d.additive = true; d.positionType = P::kPositionGrouped;
    save("missileFlare.plist", d);
  }
  {
    // Missile smoke, puffed out of the tail.
    Def d;
    // 60 * 0.45 = 27 alive on average, just under the cap of 30.
    d.maxParticles = 30; d.rate = 60; d.life = 0.45; d.lifeVar = 0.1;
    d.angle = 270; d.angleVar = 12; d.speed = 70; d.speedVar = 20;
    d.startSize = 12; d.startSizeVar = 3; d.endSize = 26; d.endSizeVar = 4;
    colour(d.sc, 0.95, 0.95, 1, 0.8); colour(d.ec, 0.6, 0.62, 0.7, 0);
    d.rotStartVar = 180; d.rotEnd = 90; d.rotEndVar = 90;
    d.positionType = P::kPositionGrouped;
    save("emission.plist", d);
  }
  {
    // Explosion smoke: one puff of toon clouds that swell and fade.
    Def d;
    // 100 per second for 0.1 s gives 10 particles, exactly the cap.
    d.maxParticles = 10; d.duration = 0.1; d.rate = 100; d.life = 0.7; d.lifeVar = 0.2;
    d.angle = 90; d.angleVar = 180; d.speed = 70; d.speedVar = 40;
    d.startSize = 36; d.startSizeVar = 10; d.endSize = 70; d.endSizeVar = 12;
    colour(d.sc, 1, 0.92, 0.8, 1); colour(d.ec, 0.45, 0.45, 0.5, 0);
    d.rotStartVar = 180; d.rotEndVar = 180;
    save("toonSmoke.plist", d);
  }
  {
    // Small explosion flash.
    Def d;
    // The cap of 5 is reached after 0.05 s, half the duration, and since a particle lives at least
    // 0.22 s none is replaced within the burst.
    d.maxParticles = 5; d.duration = 0.1; d.rate = 100; d.life = 0.28; d.lifeVar = 0.06;
    d.angleVar = 180; d.speed = 40; d.speedVar = 20;
    d.startSize = 56; d.startSizeVar = 10; d.endSize = 18;
    colour(d.sc, 1, 0.95, 0.7, 1); colour(d.ec, 1, 0.5, 0.1, 0);
    d.rotStartVar = 45; d.additive = true;
    save("flare.plist", d);
  }
  {
    // Big explosion glow: a few large soft blooms.
    Def d;
    d.maxParticles = 3; d.duration = 0.1; d.rate = 100; d.life = 0.45; d.lifeVar = 0.1;
    d.angleVar = 180; d.speed = 20;
    d.startSize = 150; d.startSizeVar = 20; d.endSize = 60;
    colour(d.sc, 1, 0.75, 0.35, 1); colour(d.ec, 1, 0.3, 0.05, 0);
    d.additive = true;
    save("glow.plist", d);
  }
  {
    // Debris sparks thrown out and falling.
    Def d;
    d.maxParticles = 20; d.duration = 0.1; d.rate = 200; d.life = 0.75; d.lifeVar = 0.25;
    // A spark thrown straight up at 260 would need 260 / 320 = 0.81 s to stop rising, longer than
    // the mean life of 0.75 s, while one thrown sideways drops about 90 units in that life.
    d.angleVar = 180; d.speed = 260; d.speedVar = 90; d.gy = -320;
    d.startSize = 14; d.startSizeVar = 4; d.endSize = 5;
    colour(d.sc, 1, 0.9, 0.5, 1); colour(d.ec, 1, 0.4, 0.1, 0);
    // The start lies in -180 to 180 and the end in 180 to 540, so a spark turns between 0 and 720
    // degrees and never backwards.
    d.rotStartVar = 180; d.rotEnd = 360; d.rotEndVar = 180; d.additive = true;
    save("debris.plist", d);
  }
  {
    // Exhaust left behind the player's craft (the battle layer keeps it at the craft).
    Def d;
    // At most about 70 * 0.43 = 30 are alive, so the cap of 40 doesn't interrupt the stream.
    d.maxParticles = 40; d.rate = 70; d.life = 0.35; d.lifeVar = 0.08;
    d.angle = 270; d.angleVar = 6; d.speed = 220; d.speedVar = 40;
    d.startSize = 24; d.startSizeVar = 4; d.endSize = 6;
    d.srcVarX = 5;
    colour(d.sc, 0.55, 0.85, 1, 0.85); colour(d.ec, 0.2, 0.4, 1, 0);
    d.additive = true;
    save("emissionPart.plist", d);
  }
  {
    // The engine flame under the craft (scaled 0.6 by the game).
    Def d;
    // The short life keeps the flame compact: 180 * 0.16 is about 29 units long before scaling.
    d.maxParticles = 40; d.rate = 140; d.life = 0.16; d.lifeVar = 0.04;
    d.angle = 270; d.angleVar = 8; d.speed = 180; d.speedVar = 30;
    d.startSize = 36; d.startSizeVar = 4; d.endSize = 10;
    d.srcVarX = 4;
    colour(d.sc, 1, 0.9, 0.55, 1); colour(d.ec, 1, 0.35, 0.05, 0);
    d.additive = true; d.positionType = P::kPositionRelative;
    save("engine.plist", d);
  }
  {
    // Snow over the level selection: emitted along the top edge, drifting down.
    Def d;
    // 14 * 15 = 210 flakes are alive on average, close to the cap of 220. Raising rate or life
    // needs a higher cap, or the snowfall comes in waves.
    d.maxParticles = 220; d.rate = 14; d.life = 15; d.lifeVar = 2;
    // Over 15 s a flake falls about 55 * 15 = 825 units from its speed and 0.5 * 6 * 225 = 675
    // from gravity, some 1500 in all.
    d.angle = 270; d.angleVar = 12; d.speed = 55; d.speedVar = 20; d.gx = 4; d.gy = -6;
    d.startSize = 12; d.startSizeVar = 6; d.endSize = 8; d.endSizeVar = 4;
    // Flakes start up to 340 either side of the emitter, a strip 680 wide.
    d.srcVarX = 340;
    // Start alpha varies from 0.7 to 1, within range. The finish alpha of 0.5 leaves flakes
    // visible until they expire, so a shorter life could make them vanish in view.
    colour(d.sc, 1, 1, 1, 0.85); colour(d.scVar, 0, 0, 0, 0.15); colour(d.ec, 0.9, 0.95, 1, 0.5);
    d.rotStartVar = 180; d.rotEndVar = 180;
    d.texture = "snow.png";
    save("snow.plist", d);
  }
}

}  // namespace gen
