#include "support/UnscriptedPrompt.h"
#include "ui/common/QuilApplication.h"

#include <gtest/gtest.h>

// The widget tests written with GoogleTest run inside the program's own application object,
// so a command's failure is reported as the running program reports it, and under a prompt
// that fails the test on any question it did not script.
int main(int argc, char** argv) {
    quil::QuilApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    quil::test::UnscriptedPrompt prompt;
    const quil::PromptScope promptInForce(prompt);
    return RUN_ALL_TESTS();
}
