// A mail or ZIP tool's command line from the settings, with a value from the database put into
// its tokens in the order the mail delivery puts them. Input: the command line as libFuzzer's
// random-length string (a single backslash followed by any byte ends it, "\\" is one
// backslash), then the value.
#include "FuzzInput.h"
#include "workflow_mail/ToolCommand.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const QString commandLine = QString::fromStdString(input.ConsumeRandomLengthString());
    const QString value = QString::fromStdString(input.ConsumeRemainingBytesAsString());

    quil::ToolCommand command(commandLine);
    for (const char* token : {"%to%", "%from%", "%textfile%", "%attachments%", "%subject%",
                              "%attachmentdir%", "%zipfile%"}) {
        if (command.Contains(QString::fromLatin1(token)))
            command.Replace(QString::fromLatin1(token), value);
    }
    const std::optional<QString> option = command.OptionLikeValue();
    quil::fuzz::Require(!option || option->startsWith(u'-'), "an option-like value begins with -");
    quil::fuzz::Require(command.Program() == command.Arguments().value(0),
                        "the program is the first word");
    // The record shows the words that run: read back, it gives the same words.
    quil::fuzz::Require(quil::ToolCommand(command.Text()).Arguments() == command.Arguments(),
                        "the command record reads back as the same words");
    return 0;
}
