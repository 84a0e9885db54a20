// One frame of the show at a show time, drawn over the scene's resources as the
// schedule plans it, in the render mode of the process.
#pragma once

class DemoScene;

void renderFrame(DemoScene& scene, int ms);

// Probes, once per scene's context, which summed paths draw this driver's own
// picture; the fast frames take only those. The first fast frame does it where
// start-up did not.
void proveSums(DemoScene& scene);
