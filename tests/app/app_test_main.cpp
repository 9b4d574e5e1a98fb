// gtest entry point for the GUI tests: one QApplication for the whole run, offscreen unless
// the environment says otherwise, and no session bus.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's desktop notifications never reach the desktop of whoever runs the tests:
    // the tests that look at them give a private bus of their own.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vorna-tests/bus");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
