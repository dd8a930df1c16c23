package com.pelsar.hoopstreak;

/** A host of an older build: every method but the score submission. */
public final class HostWithoutSubmitCount {
    private HostWithoutSubmitCount() {}

    public static void openTweetDialog(String text, String imageFile) { HostActivity.record(text, imageFile); }
    public static void showLeaderboard() { HostActivity.record(); }
    public static void sendView(String screenName) { HostActivity.record(screenName); }
    public static void sendEvent(String text1, String text2, String text3, int value) {
        HostActivity.record(text1, text2, text3, value);
    }
    public static void viewInterstitialAd() { HostActivity.record(); }
    public static void viewWebpage(String url) { HostActivity.record(url); }
    public static void viewQUAMIApps() { HostActivity.record(); }
    public static void closeQUAMIApps() { HostActivity.record(); }
    public static void returnKorvell() { HostActivity.record(); }
}
