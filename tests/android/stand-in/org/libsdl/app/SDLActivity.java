package org.libsdl.app;

// Stand-in with only what the game's activity touches of SDL's activity (and, through it,
// of Android's), so the activity's source is compiled here: the real one needs the SDK.
public class SDLActivity {
    protected String[] getLibraries() {
        return new String[] {"main"};
    }

    protected void onDestroy() {}

    public boolean isFinishing() {
        return true;
    }
}
