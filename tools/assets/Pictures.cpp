// The slot table's pictures and the sizes chosen for their roles.
#include "tools/assets/Pictures.h"

// Hands out one fixed table, built on the first call and shared by reference afterwards, that ties
// a file name and texture slot to a size and a maker. The makers are only stored here; a caller
// runs them.
const std::vector<ShowPicture>& showPictures()
{
    // An entry's position is not its slot: the third entry belongs to slot 11.
    static const std::vector<ShowPicture> pictures = {
        {"atoltest.jpg", 0, 256, 256, makeChromeEnvironment},
        {"metalli3dark2.jpg", 1, 256, 256, makeDarkMetal},
        {"atoltest_small.jpg", 11, 256, 256, makeRingGlow},
        {"silma3b.jpg", 12, 512, 256, makeEye},
        {"mouth2b.jpg", 13, 512, 256, makeClosedLips},
        {"mouth2.jpg", 14, 512, 256, makeSmile},
        {"mouth.jpg", 15, 512, 256, makeOpenMouth},
        {"cloud2.jpg", 17, 256, 256, makeClouds},
        {"precred2.jpg", 18, 512, 256, makeRedSmoke},
        {"aula2.jpg", 19, 512, 256, makeGoldenHall},
        {"aula3.jpg", 20, 512, 256, makeNightHall},
        {"fire.jpg", 21, 256, 256, makeFire},
        {"riptring2.jpg", 22, 256, 256, makeSunsetEnvironment},
    };
    return pictures;
}
