// The show's start-up and teardown, and the window procedure that reaches the one window.
#include "app/DemoApp.h"

#include "platform/GlWindow.h"

GlWindow* theWindow = nullptr;
DemoApp* theApp = nullptr;

intptr_t windowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (!theWindow)
        return desktop().defaultWindowProc(window, message, wParam, lParam);
    return theWindow->handleMessage(window, message, wParam, lParam);
}

int runShow(InstanceHandle instance)
{
    theWindow = new GlWindow;
    theApp = new DemoApp;
    // Without a window nothing could end the show: say so and let it end at once.
    if (!theWindow->create(instance, windowProc, 640, 480, 1))
        theWindow->fatalError("cannot create window");
    theApp->load(theWindow);
    theApp->run();
    theApp->destroyScene();
    theWindow->shutdown();
    delete theWindow;
    theWindow = nullptr;
    delete theApp;
    theApp = nullptr;
    desktop().postQuitMessage(0);
    return 0;
}
