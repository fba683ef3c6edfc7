// A workflow text read into its transitions. A text that is not whole triples is refused with
// the contract's exception; anything else that escapes is a crash.
#include "FuzzInput.h"
#include "base/Check.h"
#include "storage/Workflow.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const std::vector<quil::Transition> transitions =
            quil::ParseWorkflow(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        quil::fuzz::Require(!transitions.empty(), "a text that was read holds a transition");
    } catch (const check::assertion_failed&) {
        // malformed: refused as the contract says
    }
    return 0;
}
