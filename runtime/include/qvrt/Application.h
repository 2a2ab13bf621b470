#pragma once

namespace qvrt {

// The Qt application behind the figures, made on first need so that programs that draw
// nothing never touch a display.
class Application {
public:
    // Remembers the program's arguments for the application made later. In headless mode
    // ($QUORVEX_FIGURE_DIR set) with no platform chosen, the offscreen platform is chosen so
    // batch runs need no display.
    static void setArguments(int argc, char** argv);
    // Makes the application if there is none yet.
    static void ensure();
    // $QUORVEX_FIGURE_DIR is set: figures go to files, no window opens, pauses return at once.
    static bool headless();
};

} // namespace qvrt
