// A database's name as given on the command line, in the administration dialog or in the
// remembered settings: a file path or a server address.
#include "FuzzInput.h"
#include "base/DatabaseAddress.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString address = quil::fuzz::Text(data, size);
    const QString shown = quil::DisplayAddress(address);
    if (!quil::IsServerAddress(address))
        quil::fuzz::Require(shown == address, "a file path is shown as it is");
    // What is shown holds no password any more: removing the passwords again changes nothing.
    quil::fuzz::Require(quil::DisplayAddress(shown) == shown, "a shown address holds no password");
    quil::ShortDatabaseName(address);
    return 0;
}
