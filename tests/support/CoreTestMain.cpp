#include "support/UnscriptedPrompt.h"

#include <gtest/gtest.h>

// The core's tests run under a prompt that fails the test on any question it did not script.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    quil::test::UnscriptedPrompt prompt;
    const quil::PromptScope promptInForce(prompt);
    return RUN_ALL_TESTS();
}
