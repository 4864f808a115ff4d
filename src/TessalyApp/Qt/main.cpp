// The tessaly program: groups the windows of any applications into tabs.
#include "Platform/ThreadQueueFactory.h"
#include "TessalyApp/Qt/QtApplication.h"

#include <chrono>

int main(int argc, char** argv) {
    const int status = tessaly::QtApplication::run(argc, argv);
    // Work on the worker may still hold the X11 backend, the last of the
    // program to go: it goes there, before the statics do.
    tessaly::ThreadQueueFactory::awaitWorkers(std::chrono::seconds(2));
    return status;
}
