// A filter condition as the server reads it: the check that keeps it inside the list's base
// condition on the server and lets it call only what a condition needs.
#include "FuzzInput.h"
#include "storage/ServerCondition.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quil::db::CheckServerCondition(quil::fuzz::Text(data, size));
    return 0;
}
