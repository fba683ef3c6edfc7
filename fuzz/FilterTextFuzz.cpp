// A filter condition as a user types it or another member stored it: the keyword replaced,
// then the balance check that keeps it inside the list's base condition.
#include "FuzzInput.h"
#include "filters_views/FilterText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString condition = quil::SubstituteKeywords(quil::fuzz::Text(data, size), 1001);
    quil::FilterTextIsBalanced(condition);
    return 0;
}
