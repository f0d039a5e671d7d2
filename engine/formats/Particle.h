#pragma once
// Particle definition: one XML property list whose root is a dictionary of the keys below
// (all numbers are <real> or <integer>; the reader accepts either). The generator writes
// them, the particle system is created from the dictionary (ParticleManager keeps copies).
//
// Units and conventions:
//   - time in seconds; sizes in design pixels; speeds in pixels per second; accelerations
//     in pixels per second squared.
//   - angle in degrees, counter-clockwise, 0 = +x (right), 90 = up the screen; it is the
//     direction particles are launched in (gravity mode).
//   - colours are four floats 0..1 each (red, green, blue, alpha).
//   - every "...Variance" is a half-range: the value is picked uniformly in
//     [base - variance, base + variance] once per particle.
//   - "duration" -1 means the emitter runs until stopped.
//   - "emissionRate" is particles per second; when absent it is maxParticles / lifespan.
//   - "finishParticleSize" -1 means "same as the start size".
//   - "blendFuncSource" / "blendFuncDestination" are GL enum values
//     (1 = GL_ONE, 770 = GL_SRC_ALPHA, 771 = GL_ONE_MINUS_SRC_ALPHA).
//   - "positionType": 0 free (particles stay where they were emitted in the world while
//     the emitter moves on: trails), 1 relative (they follow the emitter's parent),
//     2 grouped (they move with the emitter).
//   - "textureFileName" may be empty: the game usually sets the texture from a sprite frame.

namespace qe::particle {

inline constexpr const char* kMaxParticles = "maxParticles";
inline constexpr const char* kDuration = "duration";
inline constexpr const char* kEmissionRate = "emissionRate";
inline constexpr const char* kLifespan = "particleLifespan";
inline constexpr const char* kLifespanVariance = "particleLifespanVariance";
inline constexpr const char* kAngle = "angle";
inline constexpr const char* kAngleVariance = "angleVariance";
inline constexpr const char* kSpeed = "speed";
inline constexpr const char* kSpeedVariance = "speedVariance";
inline constexpr const char* kGravityX = "gravityx";
inline constexpr const char* kGravityY = "gravityy";
inline constexpr const char* kRadialAccel = "radialAcceleration";
inline constexpr const char* kRadialAccelVariance = "radialAccelVariance";
inline constexpr const char* kTangentialAccel = "tangentialAcceleration";
inline constexpr const char* kTangentialAccelVariance = "tangentialAccelVariance";
inline constexpr const char* kStartSize = "startParticleSize";
inline constexpr const char* kStartSizeVariance = "startParticleSizeVariance";
inline constexpr const char* kFinishSize = "finishParticleSize";
inline constexpr const char* kFinishSizeVariance = "finishParticleSizeVariance";

inline constexpr const char* kStartColorRed = "startColorRed";
inline constexpr const char* kStartColorGreen = "startColorGreen";
inline constexpr const char* kStartColorBlue = "startColorBlue";
inline constexpr const char* kStartColorAlpha = "startColorAlpha";
inline constexpr const char* kStartColorVarianceRed = "startColorVarianceRed";
inline constexpr const char* kStartColorVarianceGreen = "startColorVarianceGreen";
inline constexpr const char* kStartColorVarianceBlue = "startColorVarianceBlue";
inline constexpr const char* kStartColorVarianceAlpha = "startColorVarianceAlpha";
inline constexpr const char* kFinishColorRed = "finishColorRed";
inline constexpr const char* kFinishColorGreen = "finishColorGreen";
inline constexpr const char* kFinishColorBlue = "finishColorBlue";
inline constexpr const char* kFinishColorAlpha = "finishColorAlpha";
inline constexpr const char* kFinishColorVarianceRed = "finishColorVarianceRed";
inline constexpr const char* kFinishColorVarianceGreen = "finishColorVarianceGreen";
inline constexpr const char* kFinishColorVarianceBlue = "finishColorVarianceBlue";
inline constexpr const char* kFinishColorVarianceAlpha = "finishColorVarianceAlpha";

// Spin of each particle, degrees (clockwise positive, like node rotation).
inline constexpr const char* kRotationStart = "rotationStart";
inline constexpr const char* kRotationStartVariance = "rotationStartVariance";
inline constexpr const char* kRotationEnd = "rotationEnd";
inline constexpr const char* kRotationEndVariance = "rotationEndVariance";

inline constexpr const char* kSourcePositionVarianceX = "sourcePositionVariancex";
inline constexpr const char* kSourcePositionVarianceY = "sourcePositionVariancey";
inline constexpr const char* kBlendFuncSource = "blendFuncSource";
inline constexpr const char* kBlendFuncDestination = "blendFuncDestination";
inline constexpr const char* kEmitterType = "emitterType";
inline constexpr const char* kPositionType = "positionType";
inline constexpr const char* kTextureFileName = "textureFileName";

// Radius mode (emitterType 1): particles circle the emitter.
inline constexpr const char* kMaxRadius = "maxRadius";
inline constexpr const char* kMaxRadiusVariance = "maxRadiusVariance";
inline constexpr const char* kMinRadius = "minRadius";
inline constexpr const char* kMinRadiusVariance = "minRadiusVariance";
inline constexpr const char* kRotatePerSecond = "rotatePerSecond";
inline constexpr const char* kRotatePerSecondVariance = "rotatePerSecondVariance";

inline constexpr int kEmitterGravity = 0;
inline constexpr int kEmitterRadius = 1;
inline constexpr int kPositionFree = 0;
inline constexpr int kPositionRelative = 1;
inline constexpr int kPositionGrouped = 2;

inline constexpr int kGlOne = 1;
inline constexpr int kGlSrcAlpha = 770;
inline constexpr int kGlOneMinusSrcAlpha = 771;

}  // namespace qe::particle
