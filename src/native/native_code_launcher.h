// The calls the game makes of the device host: analytics, leaderboard, sharing, adverts, web pages, the
// maker's app list and the portal. Fire and forget: nothing comes back.
#pragma once

#include <string>

namespace PelsarExt {

class NativeCodeLauncher {
  public:
    static void openTweetDialog(const std::string& text, const std::string& imageFile);
    static void submitCount(const std::string& boardId, int value);
    static void showLeaderboard();
    static void sendView(const std::string& screenName);
    static void sendEvent(const std::string& text1, const std::string& text2, const std::string& text3,
                          int value);
    static void viewInterstitialAd();
    static void viewWebpage(const std::string& url);
    static void viewQUAMIApps();
    static void closeQUAMIApps();
    static void returnKorvell();
};

}  // namespace PelsarExt

// The plain entry points that make the host calls.
extern "C" {
void openTweetDialogJNI(const char* text, const char* imageFile);
void submitCountJNI(const char* boardId, int value);
void showLeaderboardJNI();
void sendViewJNI(const char* screenName);
void sendEventJNI(const char* text1, const char* text2, const char* text3, int value);
void viewInterstitialAdJNI();
void viewWebpageJNI(const char* url);
void viewQUAMIAppsJNI();
void closeQUAMIAppsJNI();
void returnKorvellJNI();
}
