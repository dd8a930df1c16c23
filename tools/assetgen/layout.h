// Where the game puts things, in pixels of the 640 x 1136 screen with the origin at the top left (the game
// itself measures y upwards from the bottom). Backgrounds and panels are drawn so that the sprites, texts
// and buttons the scenes place on them land on the right spots.
#pragma once

namespace assetgen::layout {

inline constexpr int kScreenW = 640;
inline constexpr int kScreenH = 1136;

// A game y (up from the bottom) as an image row.
constexpr double row(double gameY) {
    return kScreenH - gameY;
}

// Game scene.
inline constexpr double kGaugeX = 70, kGaugeY = row(1136 * 0.5 - 50);  // gauge centre
inline constexpr int kGaugeTrack = 750;                                // the track the band image spans
inline constexpr int kGaugeBall = 124;                                 // the marker's height
inline constexpr double kPlayerX = 640 * 0.5 + 75, kPlayerY = row(1136 * 0.5 - 50);  // player frame centre
inline constexpr int kPlayerW = 460, kPlayerH = 880;                                 // one player frame
inline constexpr double kCounterX = 640 * 0.5 + 30, kCounterY = row(1136 - 80);      // right end of the count
inline constexpr double kCounterIconX = kCounterX - 70;
inline constexpr double kShotAreaTop = 150;  // the top strip where taps do not shoot
inline constexpr double kPauseX = 640 - 80, kPauseY = 80;
inline constexpr double kGaugeRight = kGaugeX + 56, kGaugeTop = kGaugeY - 401;  // the gauge back's edges

// Lettering over the court, where the game centres it and the largest scale it shows it at: the count-down
// pops in at 2 and settles at 1, the nice shot bounces up to 1.5.
inline constexpr double kCountdownX = 640 * 0.5, kCountdownY = row(1136 * 0.5 + 300), kCountdownZoom = 2;
inline constexpr double kNiceShotX = 640 * 0.5 + 50, kNiceShotY = row(1136 * 0.5 + 270), kNiceShotZoom = 1.5;
// The tutorial's back at the screen centre, its message 50 right of and 50 below the back's centre.
inline constexpr double kTutorialX = 640 * 0.5, kTutorialY = row(1136 * 0.5);
inline constexpr double kTutorialMessageX = kTutorialX + 50, kTutorialMessageY = kTutorialY + 50;
inline constexpr int kTutorialBackH = 320;
inline constexpr double kTutorialCardInset = 10;
inline constexpr double kTutorialCardTop = kTutorialY - kTutorialBackH / 2 + kTutorialCardInset;

// The hoop on the game background: the rim's centre and half axes, the board above it.
inline constexpr double kRimX = kPlayerX, kRimY = row(790);
inline constexpr double kRimRx = 58, kRimRy = 13;
inline constexpr double kNetDepth = 66;
inline constexpr double kBoardW = 214, kBoardH = 138, kBoardBottom = kRimY - 16;
inline constexpr double kFloorTop = row(640);  // where the floor meets the far wall

// Result panel (when landed): the right ends of its three counts.
inline constexpr double kResultRunX = 640 - 115, kResultRunY = row(1136 - 210);
inline constexpr double kResultBestX = 640 - 125, kResultBestY = row(1136 - 305);
inline constexpr double kResultPlaysX = 640 - 125, kResultPlaysY = row(1136 - 368);
inline constexpr double kResultNewRecordX = 640 - 100, kResultNewRecordY = row(1136 - 100);
inline constexpr double kResultNewRecordZoom = 1.5;  // the badge's bounce peaks at 1.5
inline constexpr double kResultCardLeft = 30, kResultCardTop = 36, kResultCardW = 580, kResultCardH = 396;
inline constexpr double kResultRetryY = row(1136 * 0.5 - 120);
inline constexpr double kResultLowerY = row(1136 * 0.5 - 300);

// Title: the right end of the best run, the buttons.
inline constexpr double kTitleBestX = 640 * 0.5 + 180, kTitleBestY = row(1136 * 0.5 + 54);
inline constexpr double kTitleStartY = row(1136 * 0.5 - 120);

// Pause menu buttons and review buttons, as screen rows.
inline constexpr double kMenuRetryY = row(1136 * 0.5 + 130), kMenuTitleY = row(1136 * 0.5 - 15);
inline constexpr double kMenuContinueY = row(1136 * 0.5 - 250);
inline constexpr double kReviewYesY = row(1136 * 0.5 - 115), kReviewCloseY = row(1136 * 0.5 - 375);

// Goal scene: medal centres, the first condition row's centre, page label and buttons.
inline constexpr double kMedalY = row(1136 - 210), kMedalGap = 140;
inline constexpr double kConditionTop = row(1136 * 0.5 + 215) - 35;  // top of the five stacked strips
inline constexpr double kConditionStampX = 320 + 190;
inline constexpr double kConditionStampZoom = 4;  // the stamp drops from 4 times its size
inline constexpr double kConditionCardLeft = 48, kConditionCardW = 544;
inline constexpr double kPageY = row(100 + 200), kCloseY = row(100 + 100);

}  // namespace assetgen::layout
