// The window: an SDL2 monitor attached to the virtual VGA, and the keyboard
// the demo tests. This and main.cpp are the only files that include SDL.
//
// The 320x200 picture is shown at 4:3 (pixels 1.2 times taller than wide),
// letterboxed in black, crisp: a nearest-neighbour integer prescale to at
// least the output size, then one smooth downscale to the output, so all
// rows come out the same height. Sizes come from the renderer's output size,
// so HiDPI screens get their real pixels. Presenting never waits for the
// display's vsync: the demo's own 70.086 Hz clock sets the pace.
//
// Keys: Alt+Enter toggles desktop fullscreen. Any other key that a PC would
// put into its keyboard buffer counts as a key press; modifiers and lock keys
// alone do not. Closing the window (or SIGINT/SIGTERM, which SDL turns into
// a quit request) counts as a key press too.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "vga/virtual_vga.hpp"

namespace ringzoom {

class SdlMonitor final : public Monitor {
public:
    // Opens a hidden window; null with `error` set when that fails.
    static std::unique_ptr<SdlMonitor> open(std::string& error);
    ~SdlMonitor() override;

    void mode_changed(const VirtualVga& vga) override;
    void scan_out(const VirtualVga& vga) override;

    // Handles pending window events; true once a key press is waiting.
    bool key_waiting();

private:
    SdlMonitor(SDL_Window* window, SDL_Renderer* renderer, SDL_Texture* picture);
    void handle(const SDL_Event& event);
    void redraw();
    SDL_Rect letterbox(int output_w, int output_h) const;

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    SDL_Texture* picture_;           // 320x200, nearest
    SDL_Texture* prescaled_ = nullptr;  // integer multiple, smooth on the way out
    int prescaled_w_ = 0, prescaled_h_ = 0;
    bool showing_picture_ = false;
    bool key_pressed_ = false;
};

}  // namespace ringzoom
