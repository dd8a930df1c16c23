// The browser's main loop: the desktop window's frame (SDL draws into the page's canvas) run from the
// browser's frame callback, paced at the director's interval as on the desktop, with the page's
// visibility as background and foreground and the sound device opened at the first gesture.
#pragma once

#include <functional>

namespace engine {

class Application;

struct WebLoopHooks {
    // After every frame: the settings store's sync looks for new commits here.
    std::function<void()> afterFrame;
};

// Opens the canvas window, starts the application and hands the frame to the browser. Returns at once;
// the browser keeps calling. False (logged) when the window or the application did not start.
bool runInBrowser(Application& app, WebLoopHooks hooks = {});

// The page's calls, from its own event handlers.
// A touch, click or key: the first one opens the sound device if webOpenSound has not (browsers let sound
// start only after a gesture).
void webGesture();
// Opens the sound device now, in a frame that has room for it (opening it and loading the music hold the
// main thread for a while: on a slow phone, 100 ms), so the gesture that starts sound does not. Until the
// page's first gesture resumes it the browser keeps the device silent.
void webOpenSound();
// The page was hidden (true) or shown again (false).
void webVisibility(bool hidden);

// For tests that must not race the browser's frames: held, the browser's frame callbacks run nothing
// and only webStep advances the game, by whole frames of the director's interval. Input the page
// receives meanwhile waits for the next step. Let go, the clock restarts (the next frame has dt 0).
void webHold(bool held);
// Runs `frames` frames now; only while held (false otherwise).
bool webStep(int frames);

}  // namespace engine
