package com.dremo.qarvo;

import org.libsdl.app.SDLActivity;
import org.qarvo.engine.AdBridge;

// The game's activity on the phone: SDL's activity hosts the GL surface, input, life cycle
// and sound and runs the game's SDL_main from libmain.so. The game asks for ads through
// the three static methods; there is no ad network yet, so the ad bridge logs each request.
public class qarvo extends SDLActivity {
    @Override
    protected String[] getLibraries() {
        // Loaded in this order; the last one holds SDL_main.
        return new String[] {"SDL2", "SDL2_mixer", "main"};
    }

    public static void showBannerStatic() {
        AdBridge.request("showBanner");
    }

    public static void hideBannerStatic() {
        AdBridge.request("hideBanner");
    }

    public static void showInterstitialStatic() {
        AdBridge.request("showInterstitial");
    }

    @Override
    protected void onDestroy() {
        super.onDestroy();
        // The game keeps process-wide state (its application, registries and pools) that a
        // second SDL_main in the same process would find used: a finished game ends its
        // process, and the next start is a fresh one.
        if (isFinishing()) System.exit(0);
    }
}
