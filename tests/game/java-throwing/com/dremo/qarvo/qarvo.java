package com.dremo.qarvo;

// An activity whose ad network fails loudly: the interstitial throws. Banners still work,
// so a test can see that the next call after the exception goes through.
public class qarvo {
    private static int bannerShows = 0;

    public static void showBannerStatic() {
        bannerShows++;
    }

    public static void hideBannerStatic() {
    }

    public static void showInterstitialStatic() {
        throw new IllegalStateException("no interstitial to show");
    }

    public static int bannerShowCount() {
        return bannerShows;
    }
}
