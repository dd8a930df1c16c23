// What a host (the desktop window or the headless host) calls in the game: start, background, foreground
// and keys.
#pragma once

namespace engine {

// Keys a host passes on. The desktop host also acts on F11 itself (fullscreen).
enum class Key { Unknown, Space, Return, Escape, Back, Left, Right, Up, Down, F11 };

// A short name for logs ("Space", "F11"...).
const char* keyName(Key key);

class Application {
  public:
    virtual ~Application() = default;

    // Once, after the host has its renderer and texture loader: set the director up and run the first
    // scene. False ends the program.
    virtual bool applicationDidFinishLaunching() = 0;
    // The window was minimised, or the system sent the program to the background.
    virtual void applicationDidEnterBackground() {}
    // Back from the background.
    virtual void applicationWillEnterForeground() {}
    // A key went down (repeats are not passed on).
    virtual void onKeyDown(Key) {}
};

}  // namespace engine
