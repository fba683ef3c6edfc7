// A schema script split into statements as the script runner walks it. The splitter reads the
// bytes in place, so the input is handed over without a copy: a read past its end is caught.
#include "FuzzInput.h"
#include "storage/ScriptRunner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* position = reinterpret_cast<const char*>(data);
    const char* end = position + size;
    while (position < end) {
        const quil::ScriptStatement statement = quil::NextStatement(position, end);
        quil::fuzz::Require(statement.next > position && statement.next <= end,
                            "each statement moves forward within the script");
        quil::fuzz::Require(statement.text.size() <= statement.next - position,
                            "a statement holds no more than the text it was split from");
        position = statement.next;
    }
    return 0;
}
