/*
 * Makes the four host-service buttons and defines what each does when its content is executed.
 * CommonGameCreator::createActor picks the class from a tag; the button's init then sets its
 * picture, its place measured from the display edges, and the title and result flow states. The
 * executeContent methods hand over to the native launcher, except for the app list, which opens as
 * an overlay inside the scene.
 */
#include "commongame/common_game_creator.h"

#include "data/build_config.h"
#include "native/native_code_launcher.h"
#include "native/quami_apps.h"

namespace commongame {
namespace {

using data::CommonGameTag;

}  // namespace

bool CommonGameAdvertiseButton::init() {
    if (!TrembleButton::init()) return false;
    // At 50 units above the lower edge, this sits 90 below the other three buttons, which are at
    // 140.
    initOneImageButton(CommonGameTag::COMMONGAME_CLASS_BUTTON_ADVERTISE, "button_commongame_advertise.png",
                       {getDisplayStartWidth() + 160.0f, getDisplayStartHeight() + 50.0f},
                       {data::State::FLOW_TITLE_START, data::State::FLOW_GAME_RESULT});
    return true;
}

void CommonGameAdvertiseButton::executeContent() {
    PelsarExt::NativeCodeLauncher::viewInterstitialAd();
}

bool CommonGameQuamiAppsButton::init() {
    if (!TrembleButton::init()) return false;
    // The ranking button uses this same position, so the two would cover each other if one scene
    // held both.
    initOneImageButton(CommonGameTag::COMMONGAME_CLASS_BUTTON_QUAMIAPPS, "button_commongame_quamiapps.png",
                       {getDisplayStartWidth() + 160.0f, getDisplayStartHeight() + 140.0f},
                       {data::State::FLOW_TITLE_START, data::State::FLOW_GAME_RESULT});
    return true;
}

void CommonGameQuamiAppsButton::executeContent() {
    engine::RefPtr<QUAMIApps> overlay = QUAMIApps::create();
    // The overlay becomes a sibling of the button, with z 99 to draw above the scene's ordinary
    // layers, which end at 4. The parent keeps it alive after this method returns; with no parent
    // it is dropped unseen.
    if (overlay && getParent()) getParent()->addChild(overlay.get(), 99);
}

bool CommonGameFacebookButton::init() {
    if (!TrembleButton::init()) return false;
    // Measured from the right edge, mirroring the buttons on the left: on a display from 0 to 640,
    // x is 480 against their 160.
    initOneImageButton(CommonGameTag::COMMONGAME_CLASS_BUTTON_FACEBOOK, "button_commongame_facebook.png",
                       {getDisplayEndWidth() - 160.0f, getDisplayStartHeight() + 140.0f},
                       {data::State::FLOW_TITLE_START, data::State::FLOW_GAME_RESULT});
    return true;
}

void CommonGameFacebookButton::executeContent() {
    // The event is sent before the page is opened, while the game is still in front.
    PelsarExt::NativeCodeLauncher::sendEvent("Facebook", "Facebook", "Facebook", 1);
    PelsarExt::NativeCodeLauncher::viewWebpage(data::BuildConfig::SOCIAL_PAGE_URL);
}

bool CommonGameRankingButton::init() {
    if (!TrembleButton::init()) return false;
    initOneImageButton(CommonGameTag::COMMONGAME_CLASS_BUTTON_RANKING, "button_commongame_ranking.png",
                       {getDisplayStartWidth() + 160.0f, getDisplayStartHeight() + 140.0f},
                       {data::State::FLOW_TITLE_START, data::State::FLOW_GAME_RESULT});
    return true;
}

void CommonGameRankingButton::executeContent() {
    PelsarExt::NativeCodeLauncher::showLeaderboard();
}

bool CommonGameCreator::init() {
    if (!BaseCreator::init()) return false;
    // The tag is set only once the base class has initialised.
    initTag(CommonGameTag::COMMONGAME_CLASS_CREATOR);
    return true;
}

engine::RefPtr<Actor> CommonGameCreator::createActor(int tag) {
    engine::RefPtr<Actor> a;
    switch (tag) {
        case CommonGameTag::COMMONGAME_CLASS_BUTTON_ADVERTISE:
            a = engine::createWithInit<CommonGameAdvertiseButton>();
            break;
        case CommonGameTag::COMMONGAME_CLASS_BUTTON_QUAMIAPPS:
            a = engine::createWithInit<CommonGameQuamiAppsButton>();
            break;
        case CommonGameTag::COMMONGAME_CLASS_BUTTON_FACEBOOK:
            a = engine::createWithInit<CommonGameFacebookButton>();
            break;
        case CommonGameTag::COMMONGAME_CLASS_BUTTON_RANKING:
            a = engine::createWithInit<CommonGameRankingButton>();
            break;
        default:
            break;
    }
    // An unknown tag leaves `a` null; the null is passed on here and returned, so a caller must
    // check the result before using it.
    initActor(a.get());
    return a;
}

}  // namespace commongame
