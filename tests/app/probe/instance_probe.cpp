// instance_probe hold|second: the program's one-copy check without its windows, for the GUI
// tests. "hold" takes the lock, answers later starts (printing "shown" for each) and runs until
// it is killed; it prints "ready" once it answers. "second" claims once and prints whether it
// handed over ("handed over", exit 0) or would run the program ("first", exit 3).
#include <QCoreApplication>
#include <cstdio>
#include <cstring>

#include "app/runtime/single_instance.h"

int main(int argc, char** argv) {
    using vorna::SingleInstance;
    const auto names = vorna::instanceNamesForThisSession();
    if (argc != 2 || !names)
        return 2;
    SingleInstance instance(*names);
    const SingleInstance::Start start = instance.claim();
    if (std::strcmp(argv[1], "second") == 0) {
        std::puts(start == SingleInstance::Start::HandedOver ? "handed over" : "first");
        return start == SingleInstance::Start::HandedOver ? 0 : 3;
    }
    if (start != SingleInstance::Start::First)
        return 3;
    QCoreApplication app(argc, argv);
    const auto served = instance.serve([] {
        std::puts("shown");
        std::fflush(stdout);
    });
    if (!served)
        return 4;
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}
