package com.dremo.qarvo;

import org.qarvo.engine.AdBridge;

// The game's activity. On desktop there is no ad network: each request is written to the
// log and counted, so a run shows which ads the game asked for.
public class qarvo {
    public static void showBannerStatic() {
        AdBridge.request("showBanner");
    }

    public static void hideBannerStatic() {
        AdBridge.request("hideBanner");
    }

    public static void showInterstitialStatic() {
        AdBridge.request("showInterstitial");
    }
}
