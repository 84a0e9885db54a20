// The show's entry point.
#include "app/DemoApp.h"

int main(int argc, char** argv)
{
    return showMain(argc, argv);
}
