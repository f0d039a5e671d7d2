#pragma once
// The small sound facade the battle scene keeps; most sounds are played directly through
// the engine's audio engine by whatever makes the noise.

class Audio {
 public:
  static Audio* getInstance();

  void prepare();
  void playHurt();
  void playStar();
  void stoop();
  void playBack1();
  void playBack2();
  void playStart();
  void playEnd();
  void playWin();
  // Each of these stops and releases whatever background music plays; none stops an effect.
  void stopBack1();
  void stopBack2();
  void stopStart();
  void stopEnd();
  void stopStoop();
  void stopWin();
  void stopHurt();
  void stopAlL();

 private:
  Audio() = default;
  static Audio* _instance;
};

// Registers "audio" with the dumps' state: the music channel as the game asked for it, the
// music switch, and the effects started since the previous dump.
void registerAudioState();
