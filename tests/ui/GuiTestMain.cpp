#include "ui/QuilApplication.h"

#include <gtest/gtest.h>

// The widget tests written with GoogleTest run inside the program's own application object,
// so a command's failure is reported as the running program reports it.
int main(int argc, char** argv) {
    quil::QuilApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
