package com.dremo.qarvo;

// An activity of an older build: banners only, no interstitial, and no ad bridge beside it.
public class qarvo {
    private static int bannerShows = 0;
    private static int bannerHides = 0;

    public static void showBannerStatic() {
        bannerShows++;
    }

    public static void hideBannerStatic() {
        bannerHides++;
    }

    public static int bannerShowCount() {
        return bannerShows;
    }

    public static int bannerHideCount() {
        return bannerHides;
    }
}
