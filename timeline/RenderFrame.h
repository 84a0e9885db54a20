// One frame of the show at a show time, drawn over the scene's resources as the
// schedule plans it, in the render mode of the process.
#pragma once

class DemoScene;

void renderFrame(DemoScene& scene, int ms);
