// Buttons for host services: an advert, the maker's app list, the social page and the leaderboard.
#pragma once

#include "actor/creator.h"
#include "widget/button.h"

namespace data {

// Tags of the creator and its buttons. createActor switches on the button tags, so they must
// differ from one another; a new button needs a value here and a case there.
struct CommonGameTag {
    static constexpr int COMMONGAME_CLASS_CREATOR = 200;
    static constexpr int COMMONGAME_CLASS_BUTTON_ADVERTISE = 210;
    static constexpr int COMMONGAME_CLASS_BUTTON_QUAMIAPPS = 211;
    static constexpr int COMMONGAME_CLASS_BUTTON_FACEBOOK = 212;
    static constexpr int COMMONGAME_CLASS_BUTTON_RANKING = 213;
};

}  // namespace data

namespace commongame {

// Asks the host for an interstitial advert; it has the lowest place of the four.
class CommonGameAdvertiseButton : public TrembleButton {
  public:
    bool init() override;
    std::string getDescription() const override { return "commongame::CommonGameAdvertiseButton"; }
    void executeContent() override;
};

// Opens the app list as an overlay in its own parent, so it must be in a scene to have an effect.
class CommonGameQuamiAppsButton : public TrembleButton {
  public:
    bool init() override;
    std::string getDescription() const override { return "commongame::CommonGameQuamiAppsButton"; }
    void executeContent() override;
};

// Reports an event to the host, then opens the social page from BuildConfig.
class CommonGameFacebookButton : public TrembleButton {
  public:
    bool init() override;
    std::string getDescription() const override { return "commongame::CommonGameFacebookButton"; }
    void executeContent() override;
};

// Asks the host to show its leaderboard.
class CommonGameRankingButton : public TrembleButton {
  public:
    bool init() override;
    std::string getDescription() const override { return "commongame::CommonGameRankingButton"; }
    void executeContent() override;
};

// Turns tags 210 to 213 into buttons; another tag yields null.
class CommonGameCreator : public BaseCreator {
  public:
    static engine::RefPtr<CommonGameCreator> create() { return engine::createWithInit<CommonGameCreator>(); }
    bool init() override;
    std::string getDescription() const override { return "commongame::CommonGameCreator"; }
    engine::RefPtr<Actor> createActor(int tag) override;
};

}  // namespace commongame
