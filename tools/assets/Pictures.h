// The thirteen pictures of the show's texture slots: names, sizes and makers.
#pragma once

#include "tools/assets/Image.h"

#include <string>
#include <vector>

struct ShowPicture {
    const char* fileName; // inside data/
    int slot;             // the scene's texture slot
    int width, height;    // pixels, powers of two
    Image (*make)(int width, int height);
};

const std::vector<ShowPicture>& showPictures();

// The makers, grouped by kind in their own files.
Image makeChromeEnvironment(int width, int height);
Image makeSunsetEnvironment(int width, int height);
Image makeDarkMetal(int width, int height);
Image makeRingGlow(int width, int height);
Image makeEye(int width, int height);
Image makeClosedLips(int width, int height);
Image makeSmile(int width, int height);
Image makeOpenMouth(int width, int height);
Image makeClouds(int width, int height);
Image makeRedSmoke(int width, int height);
Image makeGoldenHall(int width, int height);
Image makeNightHall(int width, int height);
Image makeFire(int width, int height);
