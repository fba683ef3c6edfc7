/*
 * Looks up the program's numbered texts and command texts in two tables built from the resource
 * include files. Each lookup scans its table from the start and yields the first entry with the
 * number, or nothing when none matches.
 */
#include "base/Messages.h"

#include <algorithm>
#include <iterator>

namespace quil {
namespace {

struct MessageEntry {
    int id;
    const char* text;
};

constexpr MessageEntry kMessages[] = {
#define QUIL_MESSAGE(id, text) {id, text},
#include "resources/MessageTable.inc"
#undef QUIL_MESSAGE
};

constexpr CommandText kCommands[] = {
#define QUIL_COMMAND(id, menu, status) {id, menu, status},
#include "resources/CommandTable.inc"
#undef QUIL_COMMAND
};

const MessageEntry* FindMessage(int id) {
    const auto* found = std::find_if(std::begin(kMessages), std::end(kMessages),
                                     [id](const MessageEntry& e) { return e.id == id; });
    return found == std::end(kMessages) ? nullptr : found;
}

} // namespace

QString MessageText(MessageId id) {
    const MessageEntry* entry = FindMessage(Number(id));
    // The table holds UTF-8 text; a missing entry gives an empty text.
    return entry ? QString::fromUtf8(entry->text) : QString();
}

const CommandText* FindCommandText(CommandId id) {
    const auto* found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                     [id](const CommandText& c) { return c.id == Number(id); });
    return found == std::end(kCommands) ? nullptr : found;
}

} // namespace quil
