/*
 * Turns a memory reading into the About box figures, keeping the previous reading in a static
 * variable between calls.
 */
#include "AboutFigures.h"

#include "base/Messages.h"
#include "base/SystemInfo.h"

#include <cstdlib>
#include <optional>

namespace quil {

AboutFigures FillAboutFigures(long inUseKb) {
    static std::optional<long> reference;
    if (!reference)
        reference = inUseKb;
    // Readings of 1000 and then 950 give "950" and "-50"; the first call compares a reading with
    // itself, so it gives 0.
    const long growth = inUseKb - *reference;
    reference = inUseKb;
    return {FormatText("%d", int(inUseKb)),
            FormatText("%s%d", growth < 0 ? "-" : "", int(std::labs(growth)))};
}

AboutFigures FillAboutFigures() {
    // A failed reading counts as 0 KB.
    return FillAboutFigures(VirtualMemoryInUseKb().value_or(0));
}

} // namespace quil
